// The programs asked to stop by a signal (as at the end of the desktop session) save their
// settings as a normal close does: each copy runs in a folder of its own, gets the signal
// once its handling is in place, must end as after a close (status 0, no death by the
// signal) and leave its saved file behind.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// Whether the process has a handler for signalNumber (its SigCgt mask in /proc).
bool catches(qint64 pid, int signalNumber) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:")) {
            bool ok = false;
            const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
            return ok && (mask >> (signalNumber - 1) & 1) != 0;
        }
    }
    return false;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestSignalSave : public QObject {
    Q_OBJECT

private slots:
    void savesOnSignal_data();
    void savesOnSignal();
};

void TestSignalSave::savesOnSignal_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("signalNumber");
    // The file the program keeps, relative to its work folder, and what it must hold.
    QTest::addColumn<QString>("savedFile");
    QTest::addColumn<QByteArray>("savedPart");
    for (const auto& [name, signalNumber] :
         {std::pair{"SIGTERM", SIGTERM}, std::pair{"SIGHUP", SIGHUP},
          std::pair{"SIGINT", SIGINT}}) {
        QTest::addRow("devcfg, %s", name) << QStringLiteral(DEVCFG_PROGRAM) << signalNumber
                                          << "bin/program.ini" << QByteArray("[Port2]");
        QTest::addRow("modsetup, %s", name) << QStringLiteral(MODSETUP_PROGRAM) << signalNumber
                                            << "bin/setting.ini" << QByteArray("[TCPIP]");
        // tcptool keeps only its window's place ("x y"), shared by all its copies.
        QTest::addRow("tcptool, %s", name) << QStringLiteral(TCPTOOL_PROGRAM) << signalNumber
                                           << "runtime/tcptool-window-place" << QByteArray(" ");
    }
}

void TestSignalSave::savesOnSignal() {
    QFETCH(QString, program);
    QFETCH(int, signalNumber);
    QFETCH(QString, savedFile);
    QFETCH(QByteArray, savedPart);

    QTemporaryDir work;
    const QDir folder(work.path());
    QVERIFY(folder.mkpath("bin") && folder.mkpath("config") && folder.mkpath("runtime"));
    QFile::setPermissions(folder.filePath("runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString copy = folder.filePath("bin/" + QFileInfo(program).fileName());
    QVERIFY(QFile::copy(program, copy));
    // modsetup does not start without its language file.
    if (program.endsWith("modsetup"))
        QVERIFY(QFile::copy(QStringLiteral(MODSETUP_LANG_FILE), folder.filePath("bin/lang.txt")));

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("HOME", work.path());
    environment.insert("XDG_CONFIG_HOME", folder.filePath("config"));
    environment.insert("XDG_RUNTIME_DIR", folder.filePath("runtime"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(copy, {"--demo"});
    QVERIFY2(process.waitForStarted(10000), qPrintable(process.errorString()));
    QTRY_VERIFY2_WITH_TIMEOUT(catches(process.processId(), signalNumber),
                              "the program never handles the signal", 20000);

    QCOMPARE(::kill(pid_t(process.processId()), signalNumber), 0);
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    const QByteArray saved = readAll(folder.filePath(savedFile));
    QVERIFY2(saved.contains(savedPart), saved.constData());
}

QTEST_GUILESS_MAIN(TestSignalSave)
#include "tst_signal_save.moc"
