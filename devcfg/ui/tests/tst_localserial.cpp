// "Open as local serial port..." on a port page: it starts ttybridge (here a stand-in
// script that answers as the bridge does) to the chosen module's address and the page's
// local port, shows the device, and says at close that the bridges go on running.
#include "ControlNames.h"
#include "MainWindowBench.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>

using namespace devcfg;

namespace {

// Index of the entry in the work mode box that the test chooses for the port.
constexpr int TcpServerMode = 3;

// A ttybridge that records its arguments and prints the start line of --json-status.
void writeStandIn(const QTemporaryDir& folder) {
    // The file must have the bridge's own name, since it is found through PATH. The script writes
    // its arguments to a file beside itself, prints one JSON line with a fixed device name and
    // ends.
    const QString script = folder.filePath(QStringLiteral("ttybridge"));
    testfiles::writeAll(
        script, "#!/bin/sh\n"
                "echo \"$@\" > \"$(dirname \"$0\")/arguments\"\n"
                "echo '{\"device\":\"/dev/pts/77\",\"event\":\"started\",\"link\":\"l\"}'\n");
    // Without the owner's execute right the script could not be started.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

class TestLocalSerial : public QObject {
    Q_OBJECT

    QTemporaryDir m_bin;
    // Stands in for the user's runtime folder, so that the tests do not touch the real one.
    QTemporaryDir m_runtime;
    // PATH as it was before the running test, put back by cleanup().
    QByteArray m_path;

private slots:
    // Runs before each test function, so a test that wants another PATH can set it in its own
    // body.
    void init() {
        m_path = qgetenv("PATH");
        writeStandIn(m_bin);
        qputenv("PATH", QFile::encodeName(m_bin.path()) + ":" + m_path);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    }
    // Runs after failed tests too, so neither the added folder nor the "/nonexistent" path carries
    // over to the next test.
    void cleanup() { qputenv("PATH", m_path); }

    void opensTheChosenModulesPortAndSaysSoAtClose() {
        MainWindowBench bench;
        bench.readModule("192.168.0.7");
        auto* mode = bench.find<QComboBox>(PortControlName(control::cbb_WorkMode, 1));
        mode->setCurrentIndex(TcpServerMode);
        // setCurrentIndex() does not emit activated(), which Qt sends only for a user's choice, so
        // the test emits it to run what hangs on that signal.
        emit mode->activated(TcpServerMode);
        // The port is taken from the page and not written as a number, so the test holds whatever
        // local port the module reports.
        const QString localPort = bench.text(PortControlName(control::edt_LocalPort, 1));
        bench.click(PortControlName(control::btn_LocalSerial, 1));
        // The bridge is a separate process and its start line arrives later, hence the wait of up
        // to five seconds. The device name shown is the one the script printed.
        QTRY_COMPARE_WITH_TIMEOUT(bench.panel(StatusPanel::CommandOutcome),
                                  GetLangText("lang_Hint_LocalSerialOpened") + "/dev/pts/77", 5000);
        QFile arguments(m_bin.filePath("arguments"));
        QVERIFY(arguments.open(QIODevice::ReadOnly));
        // trimmed() drops the newline that echo adds after the arguments.
        QCOMPARE(arguments.readAll().trimmed(),
                 ("192.168.0.7:" + localPort + " --json-status").toUtf8());

        QString told;
        // The message box at close is modal and blocks close() until it is answered. The timer is
        // therefore set beforehand and fires in the box's own event loop, where it keeps the text
        // and accepts. If no message box is up, the text stays empty and the checks below fail.
        QTimer::singleShot(0, [&told] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box) {
                told = box->text();
                box->accept();
            }
        });
        bench.window->close();
        QVERIFY2(told.contains("192.168.0.7:" + localPort + " -> /dev/pts/77"), qPrintable(told));
        QVERIFY(told.startsWith(GetLangText("lang_Hint_BridgesKeepRunning")));
    }

    void needsAChosenModule() {
        MainWindowBench bench;
        // No module has been searched for or selected, so there is no address to connect to.
        bench.click(PortControlName(control::btn_LocalSerial, 0));
        QCOMPARE(bench.panel(StatusPanel::CommandOutcome), GetLangText("lang_Hint_NoTarget"));
    }

    void withoutTheBridgeSaysWhatToInstall() {
        // Replaces the PATH that init() prepared, before the window exists, so that no bridge can
        // be found.
        qputenv("PATH", "/nonexistent");
        MainWindowBench bench;
        bench.readModule("192.168.0.7");
        bench.click(PortControlName(control::btn_LocalSerial, 0));
        QCOMPARE(bench.panel(StatusPanel::CommandOutcome), GetLangText("lang_Hint_NoBridge"));
        bench.window->close(); // nothing started: no message, nothing to wait for
    }

    void captionsInBothLanguages() {
        MainWindowBench bench;
        QCOMPARE(bench.find<QPushButton>(PortControlName(control::btn_LocalSerial, 2))->text(),
                 QStringLiteral("Open as local serial port..."));
        // The caption must change on a window that is already built, not only on one started in
        // Chinese.
        bench.trigger(control::mniEnglish1);
        QCOMPARE(bench.find<QPushButton>(PortControlName(control::btn_LocalSerial, 2))->text(),
                 QString::fromUtf8("作为本地串口打开..."));
    }
};

QTEST_MAIN(TestLocalSerial)
#include "tst_localserial.moc"
