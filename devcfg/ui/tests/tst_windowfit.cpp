// At its preferred size, on a screen with room for it, the main window shows all of its
// content without scroll bars in either language, also after a switch and a search: the
// taller lines of Chinese (CJK font) status texts must not push the content into
// scrolling.
#include "ControlNames.h"
#include "MainWindowBench.h"
#include "SmallScreen.h"

#include <QFontDatabase>
#include <QScrollArea>
#include <QScrollBar>

using namespace devcfg;

class TestWindowFit : public QObject {
    Q_OBJECT
private slots:
    void contentShowsWithoutScrollBars_data() {
        QTest::addColumn<int>("startLanguage"); // program.ini: 0 English, 1 Chinese
        QTest::addColumn<int>("switches");
        QTest::newRow("English") << 0 << 0;
        QTest::newRow("Chinese") << 1 << 0;
        QTest::newRow("switched to Chinese") << 0 << 1;
        QTest::newRow("switched to English") << 1 << 1;
        QTest::newRow("to Chinese and back") << 0 << 2;
    }
    void contentShowsWithoutScrollBars() {
        QFETCH(int, startLanguage);
        QFETCH(int, switches);
        if (QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty())
            QSKIP("no font with Chinese characters (fonts-noto-cjk) is installed");
        MainWindowBench bench(
            QStringLiteral("[System]\r\nLanguage=%1\r\n").arg(startLanguage).toLatin1());
        QVERIFY(QTest::qWaitForWindowExposed(bench.window.get()));
        for (int i = 0; i < switches; ++i)
            bench.trigger(control::mniEnglish1);
        bench.search(4); // the status bar's texts arrive after the window is placed
        QCoreApplication::processEvents(); // the layouts settle
        const auto* scroll = bench.find<QScrollArea>(control::scr_Client);
        const QString size = QStringLiteral("window %1x%2, view %3x%4")
                                 .arg(bench.window->width())
                                 .arg(bench.window->height())
                                 .arg(scroll->viewport()->width())
                                 .arg(scroll->viewport()->height());
        QVERIFY2(scroll->verticalScrollBar()->maximum() == 0, qPrintable(size));
        QVERIFY2(scroll->horizontalScrollBar()->maximum() == 0, qPrintable(size));
    }
};

int main(int argc, char** argv) {
    return testfiles::runOnLargeScreen<TestWindowFit>(argc, argv);
}

#include "tst_windowfit.moc"
