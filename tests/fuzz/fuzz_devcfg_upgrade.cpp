// The firmware upgrade's four server ports (wake-up 9, BOOTP 67, TFTP 69, data 40300) as a
// boot loader, or anyone else on the LAN, can reach them: a running upgrade fed datagrams
// from the target and from a stranger, with its time-outs fired in between.
#include "FuzzBytes.h"
#include "VirtualClock.h"

#include <UpgradeExchange.h>
#include <VirtualLan.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

fuzz::VirtualClock* virtualClock;
QTemporaryDir* imageDir;
QStringList imagePaths;

const platform::Ipv4Address PcAddress(QStringLiteral("192.168.0.2"));
const platform::Ipv4Address TargetAddress(QStringLiteral("192.168.0.7"));
const platform::Ipv4Address StrangerAddress(QStringLiteral("192.168.0.9"));
constexpr std::array<quint16, 4> ServerPorts = {devcfg::WakeUpPort, devcfg::BootServerPort,
                                                devcfg::TftpPort, devcfg::DataSourcePort};

// Images of no block, one full block, a short last block and a full last block.
void makeImages() {
    imageDir = new QTemporaryDir;
    for (const int size : {0, 512, 1300, 2048}) {
        const QString path = imageDir->filePath(QStringLiteral("image%1.bin").arg(size));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i)
            bytes[i] = char(i * 7);
        file.write(bytes);
        imagePaths.append(path);
    }
}

// A search reply whose bytes 17 and 18 say whether the image goes out enciphered.
QByteArray searchRecord(bool cipherOff) {
    QByteArray record(36, '\0');
    record[17] = cipherOff ? 1 : 0;
    return record;
}

struct Host {
    Host(platform::VirtualLan& lan, const platform::Ipv4Address& address)
        : socket(lan.addHost(address).createSocket()) {
        socket->bind(devcfg::BootClientPort);
    }
    std::unique_ptr<platform::UdpSocket> socket;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    virtualClock = &fuzz::VirtualClock::install(argc, argv);
    makeImages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzBytes input(data, size);
    platform::VirtualLan lan;
    platform::UdpNetwork& pc = lan.addHost(PcAddress);
    Host target(lan, TargetAddress);
    Host stranger(lan, StrangerAddress);
    devcfg::UpgradeExchange exchange(pc);

    const quint8 setup = input.byte();
    devcfg::UpgradeJob job;
    job.targetIP = TargetAddress.toString();
    job.targetMAC = QStringLiteral("00 D0 1A 2B 3C 4D");
    job.imagePath = imagePaths[setup % imagePaths.size()];
    if (setup & 0x10)
        job.selectedRecord = searchRecord(setup & 0x20);
    exchange.start(job);
    virtualClock->drain();

    while (!input.empty()) {
        const quint8 op = input.byte();
        switch ((op & 0x0F) % 6) {
        case 4:
            virtualClock->fireNextTimer();
            break;
        case 5:
            if (!exchange.isRunning())
                exchange.start(job);
            break;
        default: {
            Host& from = op & 0x10 ? stranger : target;
            const platform::Ipv4Address to =
                op & 0x20 ? platform::Ipv4Address(platform::Ipv4Address::Broadcast) : PcAddress;
            from.socket->send(input.chunk(), to, ServerPorts[(op & 0x0F) % 6]);
            break;
        }
        }
        virtualClock->drain();
    }
    exchange.stop();
    virtualClock->drain();
    return 0;
}
