// devcfg-sim: simulated serial device servers on the PC's real sockets, for end-to-end
// runs of devcfg (inside a private network namespace, never on a shared LAN).
#include "ModuleSimulator.h"
#include "SafeFile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QMap>
#include <QTimer>

#include <cstdio>

namespace {

struct Options {
    quint16 port = devcfg::DefaultSearchPort;
    int count = 1;
    int first = 1; // number of the first module: its MAC and name
    int portsPerModule = 3;
    platform::Ipv4Address firstAddress;
    int exitAfterSeconds = 0;
    // The key is the position in this run, not the number that goes into the MAC and name.
    QMap<int, QString> passwords; // module number (from 1) -> its own login password
    QString dumpFile;
};

// "N=TEXT" for each --password-of; false for any other form.
bool parsePasswords(const QStringList& values, QMap<int, QString>& passwords) {
    for (const QString& value : values) {
        bool ok = false;
        const int number = value.section(QLatin1Char('='), 0, 0).toInt(&ok);
        // The test for '=' is needed because a bare "3" also yields the number 3.
        if (!ok || number < 1 || !value.contains(QLatin1Char('=')))
            return false;
        // Only the first '=' separates, so "3=a=b" gives module 3 the password "a=b". An empty
        // password is accepted, and a repeated number replaces the earlier entry.
        passwords.insert(number, value.section(QLatin1Char('='), 1));
    }
    return true;
}

// One line per module, "MAC image", both in hexadecimal; replaced after every answer.
void dumpImages(sim::ModuleSimulator& simulator, const QString& path) {
    // The whole file is built in memory and replaced in one call, so it holds the current state of
    // all modules rather than a history.
    QByteArray lines;
    for (int i = 0; i < simulator.moduleCount(); ++i) {
        const sim::SimulatedModule& module = simulator.module(i);
        const auto& mac = module.settings().mac;
        lines += QByteArray(reinterpret_cast<const char*>(mac.data()), 6).toHex() + ' ' +
                 module.configImage().toHex() + '\n';
    }
    // A failed write is reported and nothing more, so the simulator goes on answering.
    if (const auto failure = platform::replaceFile(path, lines))
        std::fprintf(stderr, "devcfg-sim: %s\n", qPrintable(failure->text()));
}

platform::Ipv4Address firstOwnAddress(const platform::UdpNetwork& network) {
    const QList<platform::Ipv4Address> own = network.localAddresses();
    // The fixed address serves a host that has no address of its own to report, so that the
    // default is still usable.
    return own.isEmpty() ? platform::Ipv4Address(QStringLiteral("192.168.0.7")) : own.first();
}

std::optional<Options> parseOptions(const QCoreApplication& app,
                                    const platform::UdpNetwork& network) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated serial device servers for devcfg."));
    parser.addHelpOption();
    // The numeric options carry their defaults as text here, so these override the initial values
    // in Options whenever an option is not given.
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Search port (default 1901)."),
                                  QStringLiteral("port"), QStringLiteral("1901"));
    const QCommandLineOption count(QStringLiteral("count"),
                                   QStringLiteral("Number of modules (default 1)."),
                                   QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption ports(QStringLiteral("ports"),
                                   QStringLiteral("Serial ports per module, 2 or 3."),
                                   QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption address(
        QStringLiteral("address"),
        QStringLiteral("Address the first module reports; the next ones count up "
                       "(default: this host's first address)."),
        QStringLiteral("ipv4"));
    const QCommandLineOption exitAfter(
        QStringLiteral("exit-after"),
        QStringLiteral("Quit after this many seconds (0: run until killed)."), QStringLiteral("s"),
        QStringLiteral("0"));
    const QCommandLineOption passwordOf(
        QStringLiteral("password-of"),
        QStringLiteral("Module N (from 1) has its own login password TEXT (repeatable)."),
        QStringLiteral("N=TEXT"));
    const QCommandLineOption dump(
        QStringLiteral("dump"),
        QStringLiteral("After every answer, write each module's MAC and image in hex to FILE."),
        QStringLiteral("FILE"));
    const QCommandLineOption first(
        QStringLiteral("first"),
        QStringLiteral("Number of the first module, in its MAC and name (default 1)."),
        QStringLiteral("n"), QStringLiteral("1"));
    parser.addOptions({port, count, ports, address, exitAfter, passwordOf, dump, first});
    // This call ends the program itself for --help and for unknown options; only bad values reach
    // the check below.
    parser.process(app);

    Options options;
    // Each conversion keeps its own flag, because a failed one returns 0, which is a valid value
    // for --exit-after.
    bool portOk = false, countOk = false, portsOk = false, exitOk = false, firstOk = false;
    options.first = parser.value(first).toInt(&firstOk);
    options.port = parser.value(port).toUShort(&portOk);
    options.count = parser.value(count).toInt(&countOk);
    options.portsPerModule = parser.value(ports).toInt(&portsOk);
    options.exitAfterSeconds = parser.value(exitAfter).toInt(&exitOk);
    options.firstAddress = parser.isSet(address) ? platform::Ipv4Address(parser.value(address))
                                                 : firstOwnAddress(network);
    options.dumpFile = parser.value(dump);
    // The last module number is first + count - 1 and has to fit the two MAC bytes: 65535 with one
    // module passes, with two it is refused. Ports above 65535 already fail in toUShort().
    const bool valid = parsePasswords(parser.values(passwordOf), options.passwords) && firstOk &&
                       options.first > 0 && options.first + options.count <= 65536 && portOk &&
                       options.port != 0 && countOk && options.count > 0 &&
                       options.count <= 65535 && portsOk &&
                       (options.portsPerModule == 2 || options.portsPerModule == 3) && exitOk &&
                       options.exitAfterSeconds >= 0 && !options.firstAddress.isNull();
    if (!valid)
        return std::nullopt;
    return options;
}

// Module i gets the i-th address from the first one and a locally administered MAC
// 02 51 56 00 hh ll with hh ll = first + i.
QList<sim::ModuleSettings> makeModules(const Options& options) {
    QList<sim::ModuleSettings> modules;
    for (int i = 0; i < options.count; ++i) {
        sim::ModuleSettings module;
        module.address =
            platform::Ipv4Address(options.firstAddress.toIPv4Address() + static_cast<quint32>(i));
        const int number = options.first + i;
        // Number 300 is 0x012C, so the MAC ends in 01 2C and the name is SIM-300.
        module.mac = {
            0x02, 0x51, 0x56, 0x00, static_cast<quint8>(number >> 8), static_cast<quint8>(number)};
        module.name = QStringLiteral("SIM-%1").arg(number);
        module.portCount = options.portsPerModule;
        // Looked up by position: with --first 10, "1=TEXT" applies to SIM-10. Modules without an
        // entry keep the default password from ModuleSettings.
        module.password = options.passwords.value(i + 1, module.password);
        modules.append(module);
    }
    return modules;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Created before the options are parsed, as the default address comes from it, and declared
    // before the simulator, which uses it by reference and so has to be destroyed first.
    const std::unique_ptr<platform::UdpNetwork> network = platform::createRealUdpNetwork();
    const std::optional<Options> options = parseOptions(app, *network);
    if (!options) {
        std::fprintf(stderr, "devcfg-sim: invalid option value (see --help)\n");
        // Exit code 2 stands for a bad option value, 1 for a simulator that could not start.
        return 2;
    }

    sim::ModuleSimulator simulator(*network, makeModules(*options), options->port);
    QString error;
    if (!simulator.start(&error)) {
        std::fprintf(stderr, "devcfg-sim: %s\n", qPrintable(error));
        return 1;
    }
    // The references held by the lambda stay valid because both objects live in main() until
    // exec() has returned.
    QObject::connect(&simulator, &sim::ModuleSimulator::answered,
                     [&simulator, &options](const QByteArray& request, const QByteArray& reply) {
                         // The dump is written before the line below is printed, so whoever waits
                         // for that line finds the file already up to date.
                         if (!options->dumpFile.isEmpty())
                             dumpImages(simulator, options->dumpFile);
                         // The first three bytes of a command are its head, length and code,
                         // enough to tell which command was answered.
                         std::printf("request %s -> reply of %lld bytes\n",
                                     request.left(3).toHex(' ').constData(),
                                     static_cast<long long>(reply.size()));
                         // Output to a pipe or file is buffered in blocks; without the flush a
                         // reader would see the line much later.
                         std::fflush(stdout);
                     });
    if (options->exitAfterSeconds > 0)
        QTimer::singleShot(options->exitAfterSeconds * 1000, &app, &QCoreApplication::quit);
    std::printf("devcfg-sim: %d module(s) on port %u\n", options->count, options->port);
    std::fflush(stdout);
    return app.exec();
}
