// The main window and its dialogs on a small screen: a 1600 x 1000 screen at a scale factor
// of 2 gives 800 x 500 device-independent pixels, less than the window's designed size.
#include "ControlNames.h"
#include "FakeDesktop.h"
#include "MainWindowBench.h"
#include "SmallScreen.h"
#include "frmAbout.h"

#include <QApplication>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

using namespace devcfg;

namespace {

QString describe(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

void fitsAndIsCentred(QWidget* window) {
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    QVERIFY2(available.contains(frame), qPrintable(describe(frame)));
    QVERIFY2((frame.center() - available.center()).manhattanLength() <= 2,
             qPrintable(describe(frame)));
}

} // namespace

class TestSmallScreen : public QObject {
    Q_OBJECT
private slots:
    void mainWindowFitsScrollsAndResizes() {
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(800, 500));
        MainWindowBench bench;
        fitsAndIsCentred(bench.window.get());
        const QRect menu(bench.window->menuBar()->mapToGlobal(QPoint()),
                         bench.window->menuBar()->size());
        QVERIFY2(QGuiApplication::primaryScreen()->availableGeometry().contains(menu),
                 qPrintable(describe(menu)));
        QVERIFY(bench.window->minimumWidth() < bench.window->maximumWidth());
        auto* scroll = bench.find<QScrollArea>(control::scr_Client);
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        scroll->ensureWidgetVisible(bench.find(control::btn_BaseSave));
        QVERIFY(scroll->verticalScrollBar()->value() > 0);
    }

    void dialogsFitAndAreCentred() {
        MainWindowBench bench;
        bench.trigger(control::mniN4);
        fitsAndIsCentred(bench.log);
        Tfrm_About about(QString(), bench.window.get());
        about.show();
        fitsAndIsCentred(&about);
    }
};

int main(int argc, char** argv) {
    return testfiles::runOnSmallScreen<TestSmallScreen>(argc, argv);
}

#include "tst_smallscreen.moc"
