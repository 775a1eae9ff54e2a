// A virtual LAN with the PC (192.168.0.5/24), the module's boot loader (192.168.0.7) and a
// stranger (192.168.0.9); every datagram the PC sends to the module's data port is kept,
// and a test may drop any datagram in flight.
#pragma once

#include "BootLoaderSimulator.h"
#include "UpgradeDatagrams.h"

#include <VirtualLan.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace upgradetest {

inline const devcfg::MacBytes ModuleMac = {0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};
inline const QString ModuleMacText = QStringLiteral("00 1B 2C 3D 4E 5F");
inline const QString PcIP = QStringLiteral("192.168.0.5");
inline const QString ModuleIP = QStringLiteral("192.168.0.7");
inline const QString StrangerIP = QStringLiteral("192.168.0.9");

// Bytes that differ from block to block, so a misplaced block shows.
inline QByteArray sampleImage(int size) {
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 131 + i / 512) & 0xFF);
    return data;
}

// The 36-byte search reply of the module; zero flags mean its images are enciphered.
inline QByteArray moduleSearchReply(bool cipherOff) {
    QByteArray reply(36, '\0');
    reply[0] = char(0xFF);
    reply[1] = 0x24;
    reply[2] = 0x01;
    std::copy(ModuleMac.cbegin(), ModuleMac.cend(), reply.begin() + 9);
    reply[17] = cipherOff ? 1 : 0;
    return reply;
}

// The block number of a data block or an acknowledgement.
inline quint16 blockNumber(const QByteArray& datagram) {
    return quint16(quint8(datagram[2]) << 8 | quint8(datagram[3]));
}

struct UpgradeLan {
    UpgradeLan() {
        lan.setDropFilter([this](const platform::Datagram& datagram,
                                 const platform::Ipv4Address& to, quint16 port) {
            if (port == devcfg::ModuleDataPort && datagram.senderPort == devcfg::DataSourcePort)
                dataBlocks.append(datagram.data);
            return drop && drop(datagram, to, port);
        });
    }

    QString writeImage(const QByteArray& bytes) {
        QString path = directory.filePath(QStringLiteral("image.bin"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the test image");
        return path;
    }

    // Data blocks the PC sent with this block number, repeats included.
    int sendingsOf(quint16 block) const {
        int count = 0;
        for (const QByteArray& datagram : dataBlocks)
            count += blockNumber(datagram) == block ? 1 : 0;
        return count;
    }

    platform::VirtualLan lan;
    platform::UdpNetwork& pc = lan.addHost(platform::Ipv4Address(PcIP));
    platform::UdpNetwork& module = lan.addHost(platform::Ipv4Address(ModuleIP));
    platform::UdpNetwork& stranger = lan.addHost(platform::Ipv4Address(StrangerIP));
    sim::BootLoaderSimulator bootLoader{module, ModuleMac};
    std::function<bool(const platform::Datagram&, const platform::Ipv4Address&, quint16)> drop;
    QList<QByteArray> dataBlocks;
    QTemporaryDir directory;
};

} // namespace upgradetest
