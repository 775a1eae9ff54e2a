// modsetup: configures single-port serial-to-Ethernet modules over the LAN (UDP 1500) or a
// COM port. With --demo it runs against simulated modules on a virtual LAN and a
// pseudo-terminal instead of the PC's network and serial ports.
#include "Form1.h"
#include "GuardedApplication.h"
#include "ModsetupDemo.h"
#include "ProgramFiles.h"
#include "SerialPort.h"
#include "UdpSocket.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace {

// Prints the answer and ends the program when the arguments ask for help or the version.
void answerHelpOrVersion(QCommandLineParser& parser, QCoreApplication& app) {
    const QStringList answered{QStringLiteral("help"), QStringLiteral("help-all"),
                               QStringLiteral("version")};
    if (std::ranges::any_of(answered, [&](const QString& name) { return parser.isSet(name); }))
        parser.process(app);
}

// --help and --version answer before the window system opens, so they need no display.
// Arguments with Qt's own options in them wait for the application, which takes those out.
void answerWithoutDisplay(QCommandLineParser& parser, int argc, char* argv[]) {
    QCoreApplication console(argc, argv);
    if (parser.parse(QCoreApplication::arguments()))
        answerHelpOrVersion(parser, console);
}

// False, after printing what is wrong and the usage, for arguments the program does not know.
bool parseArguments(QCommandLineParser& parser, QCoreApplication& app) {
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "%s: %s\n\n%s", qPrintable(QCoreApplication::applicationName()),
                     qPrintable(parser.errorText()), qPrintable(parser.helpText()));
        return false;
    }
    answerHelpOrVersion(parser, app);
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    const QString programName = QStringLiteral("modsetup");
    QCoreApplication::setApplicationName(programName);
    QCoreApplication::setApplicationVersion(QString::fromLatin1(modsetup::ProgramVersion));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Configures single-port modules over the LAN or a COM port."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Run against simulated modules."));
    parser.addOption(demo);
    answerWithoutDisplay(parser, argc, argv);

    platform::GuardedApplication app(argc, argv);
    if (!parseArguments(parser, app))
        return 2;

    const platform::ProgramFolders folders = platform::currentProgramFolders(programName);
    const QString langFile = platform::shippedFile(folders, QStringLiteral("lang.txt"));
    std::optional<modsetup::LangTable> lang =
        modsetup::loadlangAtStart(QFileInfo(langFile).absolutePath());
    if (!lang)
        return 1;

    std::unique_ptr<sim::ModsetupDemo> simulation;
    std::unique_ptr<platform::UdpNetwork> realNetwork;
    platform::UdpNetwork* network = nullptr;
    if (parser.isSet(demo)) {
        simulation = std::make_unique<sim::ModsetupDemo>();
        QString error;
        if (!simulation->start(&error))
            std::fprintf(stderr, "modsetup: demo modules: %s\n", qPrintable(error));
        network = &simulation->pcNetwork();
    } else {
        realNetwork = platform::createRealUdpNetwork();
        network = realNetwork.get();
    }
    const std::unique_ptr<platform::SerialPort> serialPort = platform::createSerialPort();

    modsetup::Form1 window({
        .network = *network,
        .serialPort = *serialPort,
        .programDir = platform::programFilesDir(folders),
        .lang = std::move(*lang),
        .noticeIcon = nullptr,
        .clock = nullptr,
        .logoFile = platform::shippedFile(folders, QStringLiteral("logo.jpg")),
        .comDevice = simulation ? simulation->comDevicePattern() : QString(),
    });
    window.show();
    return app.exec();
}
