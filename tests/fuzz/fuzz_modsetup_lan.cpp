// modsetup's UDP port 1500 as the LAN reaches it: answers (and anything else) from two
// modules during searches, reset-all rounds and LAN writes, each shown record put into the
// parameter area and turned into a write frame again, as the window does.
#include "FuzzBytes.h"
#include "VirtualClock.h"

#include <LanExchange.h>
#include <VirtualLan.h>

#include <QTemporaryDir>

namespace {

fuzz::VirtualClock* virtualClock;
QString logPath;

const platform::Ipv4Address PcAddress(QStringLiteral("192.168.0.2"));
const QString OldPassword = QStringLiteral("583926");

// Fills the area from the frame, and the area stays changed for the steps that follow. The log
// text and the rebuilt frame are dropped; only running the code on them matters.
void showRecord(const QByteArray& frame, const modsetup::LangTable& lang,
                modsetup::ParameterArea& area) {
    modsetup::showcfg(frame, false, area);
    modsetup::recordLogText(frame, lang);
    modsetup::makecfgbuf(area);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    virtualClock = &fuzz::VirtualClock::install(argc, argv);
    // Static, so the folder lasts until the process exits and the log path stays usable in every
    // run.
    static QTemporaryDir dir;
    logPath = dir.filePath(QStringLiteral("log.txt"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzBytes input(data, size);
    platform::VirtualLan lan;
    platform::UdpNetwork& pc = lan.addHost(PcAddress);
    // One module shares the PC's 192.168 range, the other sits in 10.x with its own mask, so
    // answers come from inside and outside the PC's subnet.
    std::array<std::unique_ptr<platform::UdpSocket>, 2> modules = {
        lan.addHost(platform::Ipv4Address(QStringLiteral("192.168.0.7"))).createSocket(),
        lan.addHost(platform::Ipv4Address(QStringLiteral("10.1.2.3")),
                    platform::Ipv4Address(QStringLiteral("255.0.0.0")))
            .createSocket()};
    for (const auto& module : modules)
        module->bind(modsetup::ModulePort);

    // Table and area are declared before the exchange because its handlers hold references to
    // them; they are destroyed after it.
    const modsetup::LangTable lang;
    modsetup::ParameterArea area;
    modsetup::LanExchange exchange(pc, lang, logPath);
    QObject::connect(&exchange, &modsetup::LanExchange::recordToShow,
                     [&](const QByteArray& frame) { showRecord(frame, lang, area); });
    QObject::connect(&exchange, &modsetup::LanExchange::rowListed,
                     [](const QString& row) { modsetup::parseRowText(row); });
    exchange.setAutoRead(input.byte() & 1);

    while (!input.empty()) {
        const quint8 op = input.byte();
        // The low four bits choose the step, the higher ones its variant. For example 0x32 gives
        // step 2, a datagram from the second module (bit 0x10) sent as a broadcast (bit 0x20).
        switch ((op & 0x0F) % 5) {
        case 0:
            exchange.search();
            break;
        case 1:
            exchange.resetAll(OldPassword, QStringLiteral("123456"));
            break;
        case 2: {
            const platform::Ipv4Address to =
                op & 0x20 ? platform::Ipv4Address(platform::Ipv4Address::Broadcast) : PcAddress;
            modules[(op >> 4) & 1]->send(input.chunk(), to, modsetup::ModulePort);
            break;
        }
        case 3:
            virtualClock->fireNextTimer();
            break;
        case 4: {
            // The range goes past the row count on purpose: with 3 rows it is 0 to 4. The added 2
            // also keeps the divisor above zero while the list is empty.
            const int row = input.byte() % (exchange.moduleRowCount() + 2);
            if (const auto record = exchange.recordOfListRow(row))
                showRecord(modsetup::frameOfRecord(*record), lang, area);
            // Runs even when the row has no record, with the area as earlier steps left it.
            exchange.netSet(row, area, OldPassword);
            break;
        }
        }
        // Delivers what the step posted before the next byte is read, so the order of events
        // depends on the input alone.
        virtualClock->drain();
    }
    return 0;
}
