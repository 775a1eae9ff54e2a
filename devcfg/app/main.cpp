// devcfg: finds the serial device servers on the LAN and reads and writes their settings.
// `--demo` runs against simulated modules on an in-process LAN instead of the real one.
#include "CliSession.h"
#include "CommandLine.h"
#include "GuardedApplication.h"
#include "ModuleSimulator.h"
#include "ProgramFiles.h"
#include "QRVVersion.h"
#include "QuitAfterFirstFrame.h"
#include "QuitSignals.h"
#include "ScreenPlacement.h"
#include "SearchReadOnce.h"
#include "SingleInstance.h"
#include "frmAbout.h"
#include "frmLog.h"
#include "frmMain.h"
#include "frmUpgrade.h"
#include "untIni.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QThreadPool>

#include <cstdio>
#include <memory>

namespace {

const QList<platform::ProgramFile> UsedFiles{
    {"program.ini", "settings: search port, login, language, upgrade fields"},
    {"lang.txt", "texts in Chinese and English; written on the first start"},
    {"About.jpg", "picture of the About box, when present", true}};

// The folder of program.ini and lang.txt; the first use in the user's folder starts from
// the copies lying beside the program, when there are any.
QString filesFolder(const platform::ProgramFolders& folders) {
    const QStringList seeded{QStringLiteral("program.ini"), QStringLiteral("lang.txt")};
    for (const platform::FileFailure& failure : platform::seedUserFiles(folders, seeded))
        std::fprintf(stderr, "devcfg: not copied to the user's folder: %s\n",
                     qPrintable(failure.text()));
    return platform::programFilesDir(folders);
}

} // namespace

int main(int argc, char* argv[]) {
    const QString programName = QStringLiteral("devcfg");
    QCoreApplication::setApplicationName(programName);
    QCoreApplication::setApplicationVersion(devcfg::GetVersionText());
    // A command word runs without a window: Qt Core only, no display needed.
    if (argc > 1 && devcfg::isCommandWord(QString::fromLocal8Bit(argv[1]))) {
        const QCoreApplication console(argc, argv);
        return devcfg::runCommandLine(QCoreApplication::arguments().mid(1), nullptr,
                                      filesFolder(platform::currentProgramFolders(programName)));
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Finds serial device servers on the LAN and configures them.\n`devcfg help` "
                       "lists the command words that run without a window."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Run against simulated modules."));
    const QCommandLineOption searchReadOnce = platform::testOption(
        QStringLiteral("search-read-once"),
        QStringLiteral("Search, read the first module, print what the window shows and quit."));
    const QCommandLineOption quitAfterFirstFrame = platform::testOption(
        QStringLiteral("quit-after-first-frame"),
        QStringLiteral("Print the number of widgets and quit once the window has been drawn."));
    parser.addOptions({demo, searchReadOnce, quitAfterFirstFrame});
    if (const std::optional<int> answered = platform::parseWindowCommandLine(
            parser, argc, argv,
            {QStringLiteral("use the command words that devcfg --help lists"), UsedFiles}))
        return *answered;
    // A person gets one window (it binds the search port and owns program.ini); copies
    // that tests drive run side by side.
    platform::SingleInstance instance(programName);
    if (!parser.isSet(searchReadOnce) && !parser.isSet(quitAfterFirstFrame))
        if (const std::optional<int> handedOver = instance.claim())
            return *handedOver;

    platform::GuardedApplication app(argc, argv);
    platform::useProgramIcon(programName);
    // The window's frames are small: starting worker threads to paint them costs more
    // (about a third of the start-up here) than it saves.
    QThreadPool::globalInstance()->setMaxThreadCount(1);

    // The network outlives the window, whose sockets it made.
    std::unique_ptr<sim::DemoLan> demoLan;
    std::unique_ptr<platform::UdpNetwork> realNetwork;
    platform::UdpNetwork* network = nullptr;
    if (parser.isSet(demo)) {
        demoLan = std::make_unique<sim::DemoLan>();
        network = &demoLan->pcNetwork();
    } else {
        realNetwork = platform::createRealUdpNetwork();
        network = realNetwork.get();
    }

    const platform::ProgramFolders folders = platform::currentProgramFolders(programName);
    devcfg::Tfrm_Main frm_Main(*network, filesFolder(folders));
    const QString aboutPicture = platform::shippedFile(folders, QStringLiteral("About.jpg"));
    auto* frm_About = new devcfg::Tfrm_About(QFileInfo(aboutPicture).absolutePath(), &frm_Main);
    auto* frm_Log = new devcfg::Tfrm_Log(frm_Main.Settings(), &frm_Main);
    auto* frm_Upgrade =
        new devcfg::Tfrm_Upgrade(*network, devcfg::UpgradeSelectionOf(frm_Main), &frm_Main);
    devcfg::LoadUpgradeFields(frm_Main.Settings(), frm_Upgrade);
    if (const auto key = devcfg::ImageKeyFromText(frm_Main.Settings().ImageKey))
        frm_Upgrade->setImageKey(*key);
    frm_Main.SetDialogs(frm_About, frm_Log, frm_Upgrade);
    if (parser.isSet(quitAfterFirstFrame))
        platform::QuitAfterFirstFrame(frm_Main);
    frm_Main.show();
    instance.listen([&frm_Main] { platform::bringToFront(&frm_Main); });

    if (parser.isSet(searchReadOnce))
        devcfg::StartSearchReadOnce(frm_Main);
    platform::closeWindowsOnQuitSignals();
    return app.exec();
}
