// modsetup's serial answers: whatever a module (or line noise) sends back to a read, a
// version query or a write, in pieces, with quiet gaps, time-outs and port failures in
// between. An accepted record is shown as the window shows it.
#include "FakeSerialPort.h"
#include "FuzzBytes.h"
#include "VirtualClock.h"

#include <SerialExchange.h>

namespace {

fuzz::VirtualClock* virtualClock;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    virtualClock = &fuzz::VirtualClock::install(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzBytes input(data, size);
    fuzz::FakeSerialPort port;
    const modsetup::LangTable lang;
    modsetup::ParameterArea area;
    modsetup::SerialExchange exchange(port, lang, QStringLiteral("/dev/ttyFUZZ%1"));
    QObject::connect(&exchange, &modsetup::SerialExchange::recordReceived,
                     [&](const QByteArray& frame) {
                         modsetup::showcfg(frame, true, area);
                         modsetup::recordLogText(frame, lang);
                     });
    const QString portText = QStringLiteral("1");

    while (!input.empty()) {
        const quint8 op = input.byte();
        switch ((op & 0x0F) % 6) {
        case 0:
            exchange.readConfig(portText);
            break;
        case 1:
            exchange.readVersion(portText);
            break;
        case 2:
            exchange.writeConfig(portText, area);
            break;
        case 3:
            virtualClock->fireNextTimer();
            break;
        case 4:
            if (port.isOpen())
                port.fail({platform::SerialError::Kind::Other, 8015, QStringLiteral("I/O error")});
            break;
        default:
            port.arrive(input.chunk());
            break;
        }
        virtualClock->drain();
    }
    exchange.closePort();
    return 0;
}
