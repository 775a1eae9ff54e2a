// The setup window on a small screen: a 1600 x 1000 screen at a scale factor of 2 gives 800
// x 500 device-independent pixels, less than the window's design height.
#include "SmallScreen.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

using namespace modsetup;

class tst_Form1Screen : public QObject {
    Q_OBJECT
private slots:
    void windowFitsTheScreenAndOpensCentred() {
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(available.size(), QSize(800, 500));
        WindowFixture f;
        Form1& form = f.open();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QRect frame = form.frameGeometry();
        QVERIFY2(available.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                           .arg(frame.x())
                                                           .arg(frame.y())
                                                           .arg(frame.width())
                                                           .arg(frame.height())));
        QVERIFY((frame.center() - available.center()).manhattanLength() <= 2);
        // The design width still fits; the height is what the screen has, and the client
        // area scrolls to its lower controls.
        QCOMPARE(form.width(), 568);
        QVERIFY(form.height() < 536);
        auto* scroll = f.child<QScrollArea>(control::ClientScroll);
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        scroll->ensureWidgetVisible(f.child<QWidget>(control::Check_autoread));
        QVERIFY(scroll->verticalScrollBar()->value() > 0);
    }
};

int main(int argc, char** argv) {
    return testfiles::runOnSmallScreen<tst_Form1Screen>(argc, argv);
}

#include "tst_form1_screen.moc"
