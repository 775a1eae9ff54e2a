// modsetup-sim: one simulated single-port module on the PC's real network (UDP port 1500),
// for end-to-end tests inside private network namespaces.
#include "SingleModule.h"
#include "UdpSocket.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

// Gives nullopt unless the text converts to six bytes of which the first is 0, the form
// SingleModule expects. Separators are removed by the caller.
std::optional<sim::ModuleMac> macOf(const QString& text) {
    const QByteArray bytes = QByteArray::fromHex(text.toLatin1());
    if (bytes.size() != 6 || bytes[0] != 0)
        return std::nullopt;
    sim::ModuleMac mac{};
    std::copy(bytes.begin(), bytes.end(), mac.begin());
    return mac;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A simulated single-port module on UDP port 1500."));
    parser.addHelpOption();
    const QCommandLineOption macOption(QStringLiteral("mac"),
                                       QStringLiteral("MAC address, 12 hex digits starting 00."),
                                       QStringLiteral("mac"), QStringLiteral("00D01A2B3C4D"));
    const QCommandLineOption ipOption(QStringLiteral("module-ip"),
                                      QStringLiteral("Module IP held in its record."),
                                      QStringLiteral("ip"), QStringLiteral("192.168.0.7"));
    parser.addOption(macOption);
    parser.addOption(ipOption);
    parser.process(app);

    const auto mac =
        macOf(parser.value(macOption).remove(QLatin1Char(':')).remove(QLatin1Char('-')));
    // Exit code 2 stands for a bad MAC, while 1 below means that the port could not be bound.
    if (!mac) {
        std::fprintf(stderr, "modsetup-sim: the MAC needs 12 hex digits starting 00\n");
        return 2;
    }
    // The module keeps a reference to the network, so the network is created first and destroyed
    // last.
    const auto network = platform::createRealUdpNetwork();
    sim::SingleModule module(*network, *mac, sim::defaultModuleRecord(parser.value(ipOption)));
    QString error;
    if (!module.start(&error)) {
        std::fprintf(stderr, "modsetup-sim: %s\n", qPrintable(error));
        return 1;
    }
    // No datagram is handled before exec() runs the event loop, so connecting after start() misses
    // no write. The line shows the reply with the values just written, as hex bytes parted by
    // spaces.
    QObject::connect(&module, &sim::SingleModule::written, [&module] {
        std::printf("written: %s\n", module.reply().toHex(' ').constData());
        std::fflush(stdout);
    });
    // Printed once the port is bound, so a script can wait for this line before it sends. The
    // flush matters because output to a pipe is buffered.
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
