// One simulated serial device server as devcfg sees it: its search reply, its
// configuration image and its answers to commands. No sockets here; ModuleSimulator
// puts modules on a network.
#pragma once

#include "untUDPRead.h"

#include "Ipv4Address.h"
#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

namespace sim {

using MacAddress = std::array<quint8, 6>;

inline constexpr int BaseRecordSize = 67;
inline constexpr int PortRecordSize = 63;
inline constexpr int TwoPortImageSize = BaseRecordSize + 2 * PortRecordSize;   // 193
inline constexpr int ThreePortImageSize = BaseRecordSize + 3 * PortRecordSize; // 256

// Second byte of the 2-byte "E" check-error reply.
inline constexpr quint8 CheckErrorLength = 0x01;
inline constexpr quint8 CheckErrorSum = 0x02;

// Last byte of the 4-byte status reply.
inline constexpr quint8 StatusDone = 'K';
inline constexpr quint8 StatusOtherError = 'E';
inline constexpr quint8 StatusLoginError = 'P';

struct ModuleSettings {
    platform::Ipv4Address address;
    MacAddress mac{};
    QString name;
    quint16 firmwareVersion = 2002;
    std::array<quint8, 2> upgradeBytes{}; // bytes 17..18 of the search reply
    int portCount = 3;                    // 3: 256-byte image, 2: 193-byte image
    QString userName = QStringLiteral("admin");
    QString password = QStringLiteral("kvxqe");
};

// A factory configuration for the settings: static address, the module's name and
// login, each port at 115200 8N1 as a TCP server.
QByteArray defaultConfigImage(const ModuleSettings& settings);

class SimulatedModule {
public:
    explicit SimulatedModule(ModuleSettings settings);

    // The reply to one received datagram, or nothing when the datagram is not for
    // this module (another MAC, not a command, a reply of someone else).
    std::optional<QByteArray> answer(const QByteArray& datagram);

    QByteArray searchReply() const;
    const QByteArray& configImage() const { return m_image; }
    // Bytes put into the image as they are, as erased flash or another tool leaves them.
    void overwriteImage(int offset, const QByteArray& bytes);
    const ModuleSettings& settings() const { return m_moduleSettings; }

private:
    bool isAddressedToMe(const QByteArray& datagram) const;
    bool loginMatches(const QByteArray& datagram) const;
    QByteArray execute(quint8 code, const QByteArray& payload);
    bool storeRecord(quint8 code, const QByteArray& payload);

    ModuleSettings m_moduleSettings;
    QByteArray m_image;
};

QByteArray statusReply(quint8 code, quint8 status);
QByteArray checkErrorReply(quint8 errorCode);

} // namespace sim
