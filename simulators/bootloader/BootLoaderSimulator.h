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

    void setImageKey(const devcfg::PC1Key& key) { imageKey = key; }
    // False: the image arrives plain, as a module that reports its cipher off expects.
    void setDeciphers(bool on) { deciphers = on; }

    // Binds the boot loader's ports 9, 68 and 13633. False, with a reason, on failure.
    bool listen(QString* error = nullptr);

    // The read request to the server that the BOOTP reply named; sending it again
    // restarts the transfer from block 1.
    void sendReadRequest();

    const devcfg::MacBytes& mac() const { return ownMac; }
    platform::Ipv4Address assignedAddress() const { return assigned; }
    platform::Ipv4Address serverAddress() const { return server; }
    QByteArray receivedImage() const { return image; }
    bool isComplete() const { return complete; }
    // Every data block that arrived, repeats included.
    int blocksReceived() const { return blockArrivals; }

    // The module-side datagrams, also for tests that play the module by hand.
    static QByteArray BuildBootRequest(const devcfg::MacBytes& mac, quint32 xid);
    static QByteArray BuildReadRequest();
    static QByteArray BuildAck(quint16 block);

signals:
    void woken();
    void addressAssigned(const platform::Ipv4Address& address);
    void imageReceived(const QByteArray& image);

private:
    void onWakeUp(const platform::Datagram& datagram);
    void onBootReply(const platform::Datagram& datagram);
    void onData(const platform::Datagram& datagram);
    void acknowledge(quint16 block, const platform::Datagram& to);

    platform::UdpNetwork& network;
    const devcfg::MacBytes ownMac;
    std::unique_ptr<platform::UdpSocket> wakeUpSocket;
    std::unique_ptr<platform::UdpSocket> bootSocket;
    std::unique_ptr<platform::UdpSocket> dataSocket;
    devcfg::PC1Key imageKey = devcfg::DefaultImageKey;
    bool deciphers = true;
    devcfg::PC1State cipher;

    quint32 xid = 0;
    platform::Ipv4Address assigned;
    platform::Ipv4Address server;
    quint16 lastBlock = 0; // the last block taken into the image
    QByteArray image;
    bool complete = false;
    int blockArrivals = 0;
};

} // namespace sim
