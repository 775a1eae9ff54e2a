// modsetup: configures single-port serial-to-Ethernet modules over the LAN (UDP 1500) or a
// COM port. With --demo it runs against simulated modules on a virtual LAN and a
// pseudo-terminal instead of the PC's network and serial ports.
#include "CommandLine.h"
#include "Form1.h"
#include "GuardedApplication.h"
#include "ModsetupCommands.h"
#include "ModsetupDemo.h"
#include "ProgramFiles.h"
#include "QuitAfterFirstFrame.h"
#include "QuitSignals.h"
#include "ScreenPlacement.h"
#include "SearchOnce.h"
#include "SerialPort.h"
#include "SingleInstance.h"
#include "UdpSocket.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QThreadPool>

namespace {

const QList<platform::ProgramFile> UsedFiles{
    {"setting.ini", "settings: COM port, daily reset, module password, language"},
    {"lang.txt", "texts of the window, one column per language", true},
    {"log.txt", "log of the daily resets"},
    {"logo.jpg", "picture of the About box, when present", true}};

} // namespace

int main(int argc, char* argv[]) {
    const QString programName = QStringLiteral("modsetup");
    QCoreApplication::setApplicationName(programName);
    QCoreApplication::setApplicationVersion(QString::fromLatin1(modsetup::ProgramVersion));
    // A command word runs without a window: Qt Core only, no display needed.
    if (argc > 1 && modsetup::isCommandWord(QString::fromLocal8Bit(argv[1]))) {
        const QCoreApplication console(argc, argv);
        const std::unique_ptr<platform::UdpNetwork> network = platform::createRealUdpNetwork();
        const std::unique_ptr<platform::SerialPort> port = platform::createSerialPort();
        return modsetup::runCommandLine(
            QCoreApplication::arguments().mid(1), *network, *port,
            platform::programFilesDir(platform::currentProgramFolders(programName)));
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Configures single-port modules over the LAN or a COM port.\n`modsetup "
                       "help` lists the command words that run without a window."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Run against simulated modules."));
    const QCommandLineOption searchOnce = platform::testOption(
        QStringLiteral("search-once"),
        QStringLiteral("Search the LAN once, print the list and the log and quit."));
    const QCommandLineOption quitAfterFirstFrame = platform::testOption(
        QStringLiteral("quit-after-first-frame"),
        QStringLiteral("Print the number of widgets and quit once the window has been drawn."));
    parser.addOptions({demo, searchOnce, quitAfterFirstFrame});
    if (const std::optional<int> answered = platform::parseWindowCommandLine(
            parser, argc, argv,
            {QStringLiteral("start it in a desktop session (or over ssh -X)"), UsedFiles}))
        return *answered;
    // A person gets one window (it binds UDP port 1500 and owns setting.ini); copies that
    // tests drive run side by side.
    platform::SingleInstance instance(programName);
    if (!parser.isSet(searchOnce))
        if (const std::optional<int> handedOver = instance.claim())
            return *handedOver;

    platform::GuardedApplication app(argc, argv);
    platform::useProgramIcon(programName);
    // The window's frames are small: starting worker threads to paint them costs more than
    // it saves.
    QThreadPool::globalInstance()->setMaxThreadCount(1);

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
    if (parser.isSet(quitAfterFirstFrame))
        platform::QuitAfterFirstFrame(window);
    window.show();
    instance.listen([&window] { platform::bringToFront(&window); });

    if (parser.isSet(searchOnce))
        modsetup::StartSearchOnce(window);
    platform::closeWindowsOnQuitSignals();
    return app.exec();
}
