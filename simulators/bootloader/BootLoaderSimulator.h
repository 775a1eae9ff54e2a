// A module's boot loader as the upgrade sees it: woken by the wake-up datagram addressed
// to its MAC, it asks for its address by BOOTP, reads "firmware.bin" by a TFTP-style
// read request, acknowledges each block, deciphers it (or not) and keeps the image.
#pragma once

#include <PC1_128.h>
#include <UdpSocket.h>
#include <UpgradeDatagrams.h>

#include "Ipv4Address.h"
#include <QObject>

#include <memory>

namespace sim {

class BootLoaderSimulator : public QObject {
    Q_OBJECT
public:
    BootLoaderSimulator(platform::UdpNetwork& network, const devcfg::MacBytes& mac,
                        QObject* parent = nullptr);
    ~BootLoaderSimulator() override;

    void setImageKey(const devcfg::PC1Key& key) { m_imageKey = key; }
    // False: the image arrives plain, as a module that reports its cipher off expects.
    void setDeciphers(bool on) { m_deciphers = on; }

    // Binds the boot loader's ports 9, 68 and 13633. False, with a reason, on failure.
    bool listen(QString* error = nullptr);

    // The read request to the server that the BOOTP reply named; sending it again
    // restarts the transfer from block 1.
    void sendReadRequest();

    const devcfg::MacBytes& mac() const { return m_ownMac; }
    platform::Ipv4Address assignedAddress() const { return m_assigned; }
    platform::Ipv4Address serverAddress() const { return m_server; }
    QByteArray receivedImage() const { return m_image; }
    bool isComplete() const { return m_complete; }
    // Every data block that arrived, repeats included.
    int blocksReceived() const { return m_blockArrivals; }

    // The module-side datagrams, also for tests that play the module by hand.
    static QByteArray buildBootRequest(const devcfg::MacBytes& mac, quint32 xid);
    static QByteArray buildReadRequest();
    static QByteArray buildAck(quint16 block);

signals:
    void woken();
    void addressAssigned(const platform::Ipv4Address& address);
    void imageReceived(const QByteArray& image);

private:
    void onWakeUp(const platform::Datagram& datagram);
    void onBootReply(const platform::Datagram& datagram);
    void onData(const platform::Datagram& datagram);
    void acknowledge(quint16 block, const platform::Datagram& to);

    platform::UdpNetwork& m_network;
    const devcfg::MacBytes m_ownMac;
    std::unique_ptr<platform::UdpSocket> m_wakeUpSocket;
    std::unique_ptr<platform::UdpSocket> m_bootSocket;
    std::unique_ptr<platform::UdpSocket> m_dataSocket;
    devcfg::PC1Key m_imageKey = devcfg::DefaultImageKey;
    bool m_deciphers = true;
    devcfg::PC1State m_cipher;

    quint32 m_xid = 0;
    platform::Ipv4Address m_assigned;
    platform::Ipv4Address m_server;
    quint16 m_lastBlock = 0; // the last block taken into the image
    QByteArray m_image;
    bool m_complete = false;
    int m_blockArrivals = 0;
};

} // namespace sim
