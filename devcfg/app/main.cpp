// devcfg: finds the serial device servers on the LAN and reads and writes their settings.
// `--demo` runs against simulated modules on an in-process LAN instead of the real one.
#include "CliSession.h"
#include "ModuleSimulator.h"
#include "QRVVersion.h"
#include "SearchReadOnce.h"
#include "WindowProgram.h"
#include "frmAbout.h"
#include "frmLog.h"
#include "frmMain.h"
#include "frmUpgrade.h"
#include "untIni.h"
#include "untLang.h"

#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace {

// The folder of program.ini and lang.txt; the first use in the user's folder starts from
// the copies lying beside the program, when there are any (those not copied in notCopied).
QString filesFolder(const platform::ProgramFolders& folders,
                    QList<platform::FileFailure>* notCopied = nullptr) {
    const QStringList seeded{QStringLiteral("program.ini"), QStringLiteral("lang.txt")};
    for (const platform::FileFailure& failure : platform::seedUserFiles(folders, seeded)) {
        if (notCopied)
            notCopied->append(failure);
        else
            std::fprintf(stderr, "devcfg: not copied to the user's folder: %s\n",
                         qPrintable(failure.text()));
    }
    return platform::programFilesDir(folders);
}

platform::WindowProgram devcfgProgram() {
    return {
        .name = QStringLiteral("devcfg"),
        .version = devcfg::GetVersionText(),
        .description = QStringLiteral("Finds serial device servers on the LAN and configures "
                                      "them.\n`devcfg help` lists the command words that run "
                                      "without a window."),
        .commandLine = {QStringLiteral("use the command words that devcfg --help lists"),
                        {{"program.ini", "settings: search port, login, language, upgrade fields"},
                         {"lang.txt", "texts in Chinese and English; written on the first start"},
                         {"About.jpg", "picture of the About box, when present", true}}},
        .scriptedRun = QStringLiteral("search-read-once"),
        .scriptedRunDescription =
            QStringLiteral("Search, read the first module, print what the window shows and quit."),
        .isCommandWord = devcfg::isCommandWord,
        .runCommandLine =
            [](const QStringList& arguments, const platform::ProgramFolders& folders) {
                return devcfg::runCommandLine(arguments, nullptr, filesFolder(folders));
            },
    };
}

} // namespace

int main(int argc, char* argv[]) {
    platform::WindowProgramStart start(devcfgProgram());
    if (const std::optional<int> ended = start.start(argc, argv))
        return *ended;

    // The network outlives the window, whose sockets it made.
    std::unique_ptr<sim::DemoLan> demoLan;
    std::unique_ptr<platform::UdpNetwork> realNetwork;
    platform::UdpNetwork* network = nullptr;
    if (start.demo()) {
        demoLan = std::make_unique<sim::DemoLan>();
        network = &demoLan->pcNetwork();
    } else {
        realNetwork = platform::createRealUdpNetwork();
        network = realNetwork.get();
    }

    const platform::ProgramFolders& folders = start.folders();
    QList<platform::FileFailure> notCopied;
    const QString filesDir = filesFolder(folders, &notCopied);
    devcfg::Tfrm_Main frm_Main(*network, filesDir);
    for (const platform::FileFailure& failure : notCopied)
        devcfg::ReportFileNotCopied(&frm_Main, failure.path, filesDir, failure.reason);
    const QString aboutPicture = platform::shippedFile(folders, QStringLiteral("About.jpg"));
    auto* frm_About = new devcfg::Tfrm_About(QFileInfo(aboutPicture).absolutePath(), &frm_Main);
    auto* frm_Log = new devcfg::Tfrm_Log(frm_Main.Settings(), &frm_Main);
    auto* frm_Upgrade =
        new devcfg::Tfrm_Upgrade(*network, devcfg::UpgradeSelectionOf(frm_Main), &frm_Main);
    devcfg::LoadUpgradeFields(frm_Main.Settings(), frm_Upgrade);
    if (const auto key = devcfg::ImageKeyFromText(frm_Main.Settings().ImageKey))
        frm_Upgrade->setImageKey(*key);
    frm_Main.SetDialogs(frm_About, frm_Log, frm_Upgrade);
    return start.exec(frm_Main, [&frm_Main] { devcfg::StartSearchReadOnce(frm_Main); });
}
