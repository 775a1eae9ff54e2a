// Simulated single-port modules for modsetup: one module on UDP port 1500 that answers the
// search and reset requests with its 35-byte reply and applies configuration writes
// addressed to its MAC, and a module on the far end of a pseudo-terminal that answers the
// serial commands.
#pragma once

#include "ConfigRecord.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <array>
#include <memory>

namespace platform {
class UdpNetwork;
class UdpSocket;
struct Datagram;
} // namespace platform

namespace sim {

using ModuleMac = std::array<quint8, 6>;

// A record with the module's factory values and the given module IP.
modsetup::ConfigRecord defaultModuleRecord(const QString& moduleIp);

class SingleModule : public QObject {
    Q_OBJECT
public:
    // mac[0] is 0: the program always addresses byte 0 as 00.
    SingleModule(platform::UdpNetwork& network, const ModuleMac& mac,
                 const modsetup::ConfigRecord& record, quint8 version = 0x4D,
                 const QString& password = QStringLiteral("583926"), QObject* parent = nullptr);
    ~SingleModule() override;

    // Binds UDP port 1500.
    bool start(QString* error = nullptr);

    const ModuleMac& mac() const { return m_mac; }
    const modsetup::ConfigRecord& record() const { return m_record; }
    QString password() const;
    QByteArray reply() const;
    // Test hook: answer with these bytes instead of the 35-byte reply (a short answer).
    void setReplyOverride(const QByteArray& bytes) { m_replyOverride = bytes; }

signals:
    // A write with the right password was applied (the module then answers and restarts).
    void written();

private:
    void onDatagram(const platform::Datagram& datagram);
    bool addressedToMe(const QByteArray& datagram) const;
    bool passwordMatches(const QByteArray& field) const;
    void answer();

    platform::UdpNetwork& m_network;
    std::unique_ptr<platform::UdpSocket> m_socket;
    ModuleMac m_mac;
    modsetup::ConfigRecord m_record;
    quint8 m_version;
    QByteArray m_password; // the six-byte field
    QByteArray m_replyOverride;
};

} // namespace sim
