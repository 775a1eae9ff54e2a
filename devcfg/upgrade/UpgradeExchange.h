// One firmware upgrade at a time: the wake-up broadcast, the BOOTP answer and the
// stop-and-wait transfer of the image, with its time-out and resend rules. No widgets:
// the dialog shows what the signals report.
#pragma once

#include "PC1_128.h"
#include "UpgradeDatagrams.h"

#include <UdpSocket.h>

#include "Ipv4Address.h"
#include <QBuffer>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <array>
#include <chrono>
#include <memory>

namespace devcfg {

enum class UpgradeMessage {
    NoClient,        // IP or MAC text empty
    NoFileName,      // no image file named
    NoSameNetwork,   // no local interface faces the target (a message box)
    NoLocalAddress,  // the PC has no IPv4 address at all (a message box)
    ImageTooLarge,   // more blocks than 16-bit block numbers can count
    ImageNotRegular, // detail: the image path, which names a pipe, a device or a folder
    ImageUnreadable, // detail: "path: the system's reason"
    Searching,
    Ready,
    Progress, // detail: the percentage followed by "%"
    Success,
    Failed, // detail: what failed, for the tip and standard error
    TimeOut,
};

// The text key each message is shown with.
const char* UpgradeMessageKey(UpgradeMessage message);

enum class UpgradeState { Idle, Discovery, Transfer, Succeeded, TimedOut, Failed };

struct UpgradeTimings {
    int discoveryMs = 10000; // from the start until the read request
    int blockMs = 2000;      // for each acknowledgement
    // Between two progress reports (the first and the final block are always reported):
    // at most 30 a second, since making the text costs more than sending a block.
    int progressMs = 1000 / 30;
    // How long the data socket waits for each acknowledgement before the event loop goes
    // to sleep: a boot loader on the same segment answers within tens of microseconds,
    // and being woken from that sleep took most of each block's round trip.
    std::chrono::microseconds ackWait{100};
};

// Resends allowed in the whole data phase; the next time-out ends the upgrade.
inline constexpr int MaxResends = 9;

struct UpgradeJob {
    QString targetIP;
    QString targetMAC;
    QString imagePath;
    std::optional<QByteArray> selectedRecord; // search reply of the row chosen last
    QList<QByteArray> deviceRecords;          // every listed search reply
};

class UpgradeExchange : public QObject {
    Q_OBJECT
public:
    explicit UpgradeExchange(platform::UdpNetwork& network, QObject* parent = nullptr);
    ~UpgradeExchange() override;

    void setImageKey(const PC1Key& key) { imageKey = key; }
    void setTimings(const UpgradeTimings& value) { timings = value; }

    // Checks the job and starts it; a refused job reports why and opens nothing.
    // Ignored while an upgrade runs.
    void start(const UpgradeJob& job);
    // Closes the sockets and stops the timer, whatever the state.
    void stop();

    // A low port of the exchange (wake-up, BOOTP, TFTP) that cannot be bound now, and why
    // (the bind's errno, kept as data so the dialog says it in the language shown);
    // nullopt when all can be. Ignored while an upgrade runs, whose sockets hold the ports.
    struct BlockedPort {
        quint16 port = 0;
        int error = 0;
        // The process may not bind low ports, as opposed to another program holding one.
        bool permission() const;
    };
    std::optional<BlockedPort> checkLowPorts() const;

    UpgradeState state() const { return current; }
    // Discovery or transfer: the dialog must stay open.
    bool isRunning() const;
    bool cipherOff() const { return cipherIsOff; }

    // Sends block b (prepared while the last acknowledgement was awaited, or now) and keeps
    // it for resending; then prepares block b + 1 while b's acknowledgement is awaited.
    void SendUpgradeData(qint32 block);

signals:
    void message(devcfg::UpgradeMessage message, const QString& detail);
    void progressChanged(int position);
    void runningChanged(bool running);
    // A socket of the exchange could not be bound (after the Failed message).
    void portBlocked(const devcfg::UpgradeExchange::BlockedPort& blocked);

private:
    enum SocketIndex { WakeUpSocket, BootSocket, TftpSocket, DataSocket, SocketCount };

    bool refused(const UpgradeJob& job);
    bool loadImage(const QString& path);
    bool openServer();
    void closeServer();
    bool openImage();
    void sendWakeUp();
    bool sendFrom(SocketIndex socket, const QByteArray& data, const platform::Ipv4Address& to,
                  quint16 port);
    void sendKeptBlock();
    bool prepareBlock(qint32 block);
    void reportProgress(qint32 block, bool final);

    void onDatagram(const platform::Datagram& datagram);
    void onBootRequest(const platform::Datagram& datagram);
    void onReadRequest(const platform::Datagram& datagram);
    void onAck(const platform::Datagram& datagram);
    void onTimeout();
    bool fromTarget(const platform::Datagram& datagram) const;

    void enter(UpgradeState state);
    void succeed();
    void timeOut();
    void fail(const QString& reason);

    platform::UdpNetwork& network;
    std::array<std::unique_ptr<platform::UdpSocket>, SocketCount> sockets;
    QTimer* timer; // tmr_TmrOut
    PC1Key imageKey = DefaultImageKey;
    UpgradeTimings timings;
    UpgradeState current = UpgradeState::Idle;

    QString TargetIP;
    QString TargetMAC;
    QString imagePath;
    MacBytes targetMac{};
    Ipv4Bytes targetAddress{};
    Ipv4Bytes localAddress{};
    // The image, read whole before the start: what happens to the file meanwhile does
    // not reach the module.
    QBuffer ImageStream;
    qint64 imageSize = 0;
    qint32 PendingBlock = 0;
    qint32 RetryCount = -1;
    bool LastBlockSent = false;
    bool cipherIsOff = true;
    bool CipherStarted = false;
    QByteArray keptBlock; // the last data block as first sent
    // The block after the pending one, read and enciphered ahead (number 0: none).
    struct PreparedBlock {
        qint32 number = 0;
        QByteArray datagram;
        bool final = false;
    } m_next;
    QElapsedTimer m_progressShown; // since the last progress report
};

} // namespace devcfg
