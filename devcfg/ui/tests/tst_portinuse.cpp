// The search port's holder and the remedy, as the window says them, in both languages.
#include "PortInUse.h"
#include "untLang.h"

#include <QTest>

using namespace devcfg;

// Lets the holders travel as a column of test data, which QTest stores in a QVariant.
Q_DECLARE_METATYPE(platform::PortHolders)

class TestPortInUse : public QObject {
    Q_OBJECT
private slots:
    // The language is global to the process. Without the reset the Chinese row would leave it set
    // for the tests that follow.
    void cleanup() { SetIsChinese(false); }

    void namesHolderAndRemedy_data() {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<platform::PortHolders>("holders");
        QTest::addColumn<QString>("firstLine");
        QTest::addColumn<QString>("remedyEnd");
        // Two programs can hold the port together, and both must be named. The user id 1000 is
        // then left out of the text.
        const platform::PortHolders nc{true, 1000u, {{4242, "nc"}, {4243, "socat"}}};
        // The port is held but no process is visible: only the user id is known, and 0 is shown as
        // "root".
        const platform::PortHolders hidden{true, 0u, {}};
        // Nothing is known, not even the user, so the sentence stops at "another program".
        const platform::PortHolders unknown{};
        QTest::newRow("en program")
            << false << nc << "Search port 1901 is held by nc (pid 4242), socat (pid 4243)."
            << "choose another search port: Device -> Search Port config";
        QTest::newRow("en hidden") << false << hidden
                                   << "Search port 1901 is held by another program of user root "
                                      "(this user cannot see which)."
                                   << "Device -> Search Port config";
        QTest::newRow("en unknown")
            << false << unknown << "Search port 1901 is held by another program."
            << "Device -> Search Port config";
        QTest::newRow("zh program")
            << true << nc << "搜索端口1901被nc (pid 4242), socat (pid 4243)占用。"
            << "或另选搜索端口：设备 -> 配置端口";
    }
    void namesHolderAndRemedy() {
        QFETCH(bool, chinese);
        QFETCH(platform::PortHolders, holders);
        QFETCH(QString, firstLine);
        QFETCH(QString, remedyEnd);
        SetIsChinese(chinese);
        // The text is exactly two lines: who holds the port, then what to do about it.
        const QStringList lines = SearchPortInUseText(1901, holders).split('\n');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], firstLine);
        QVERIFY2(lines[1].contains("devcfg"), qPrintable(lines[1]));
        // Only the end of the remedy is pinned: the menu path, in the words and order of the
        // window's language.
        QVERIFY2(lines[1].endsWith(remedyEnd), qPrintable(lines[1]));
    }

    // A menu path is shown as a person reads it. A trailing accelerator such as "(&D)" goes with
    // its brackets, an inline "&" goes alone, and a caption without either stays unchanged.
    void menuCaptionsAsRead_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("read");
        QTest::newRow("Chinese accelerator") << "设备(&D)"
                                             << "设备";
        QTest::newRow("English accelerator") << "Device(&D)"
                                             << "Device";
        QTest::newRow("inline accelerator") << "&Device"
                                            << "Device";
        QTest::newRow("none") << "Search Port config"
                              << "Search Port config";
    }
    void menuCaptionsAsRead() {
        QFETCH(QString, caption);
        QFETCH(QString, read);
        QCOMPARE(MenuPathPart(caption), read);
    }
};

// Only texts are tested, so no widgets and no display are needed.
QTEST_GUILESS_MAIN(TestPortInUse)
#include "tst_portinuse.moc"
