// The main window and its dialogs carry devcfg's own icon, as main() sets it up.
#include "MainWindowBench.h"
#include "ProgramIcon.h"
#include "ScreenPlacement.h"
#include "frmAbout.h"

#include <QTest>

using namespace devcfg;

class TestWindowIcon : public QObject {
    Q_OBJECT
private slots:
    void windowsCarryTheProgramIcon() {
        platform::useProgramIcon(QStringLiteral("devcfg"));
        MainWindowBench bench;
        auto* about = new Tfrm_About(bench.programDir.path(), bench.window.get());
        const QList<const QWidget*> windows{bench.window.get(), bench.log, bench.upgrade, about};
        for (const QWidget* window : windows) {
            testfiles::verifyOwnProgramIcon(*window, QStringLiteral("devcfg"),
                                            QStringLiteral(DEVCFG_DESKTOP_FOLDER));
            if (QTest::currentTestFailed())
                return;
        }
    }
};

QTEST_MAIN(TestWindowIcon)
#include "tst_windowicon.moc"
