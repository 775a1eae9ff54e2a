// devcfg: finds the serial device servers on the LAN and reads and writes their settings.
// `--demo` runs against simulated modules on an in-process LAN instead of the real one.
#include "GuardedApplication.h"
#include "ModuleSimulator.h"
#include "SearchReadOnce.h"
#include "frmAbout.h"
#include "frmLog.h"
#include "frmMain.h"
#include "frmUpgrade.h"
#include "untIni.h"

#include <memory>

int main(int argc, char* argv[]) {
    platform::GuardedApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();

    // The network outlives the window, whose sockets it made.
    std::unique_ptr<sim::DemoLan> demoLan;
    std::unique_ptr<platform::UdpNetwork> realNetwork;
    platform::UdpNetwork* network = nullptr;
    if (arguments.contains(QStringLiteral("--demo"))) {
        demoLan = std::make_unique<sim::DemoLan>();
        network = &demoLan->pcNetwork();
    } else {
        realNetwork = platform::createRealUdpNetwork();
        network = realNetwork.get();
    }

    const QString programDir = QCoreApplication::applicationDirPath();
    devcfg::Tfrm_Main frm_Main(*network, programDir);
    auto* frm_About = new devcfg::Tfrm_About(programDir, &frm_Main);
    auto* frm_Log = new devcfg::Tfrm_Log(frm_Main.Settings(), &frm_Main);
    auto* frm_Upgrade =
        new devcfg::Tfrm_Upgrade(*network, devcfg::UpgradeSelectionOf(frm_Main), &frm_Main);
    devcfg::LoadUpgradeFields(frm_Main.Settings(), frm_Upgrade);
    if (const auto key = devcfg::ImageKeyFromText(frm_Main.Settings().ImageKey))
        frm_Upgrade->setImageKey(*key);
    frm_Main.SetDialogs(frm_About, frm_Log, frm_Upgrade);
    frm_Main.show();

    if (arguments.contains(QStringLiteral("--search-read-once")))
        devcfg::StartSearchReadOnce(frm_Main);
    return app.exec();
}
