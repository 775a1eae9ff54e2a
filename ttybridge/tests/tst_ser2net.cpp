// ttybridge with RFC 2217 against Debian's ser2net on loopback, whose serial device is one
// end of a socat pseudo-terminal pair; the test plays the serial device at the other end.
#include "BridgeFixture.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace fixture;

namespace {

// Sets up a whole serial line from software and runs the bridge over it. Bytes written to the
// bridge's device go through TCP to ser2net, from there into the far pseudo-terminal, and through
// socat to the serial end that the test reads; the other direction runs the same way back. socat
// and ser2net are started once and shared by the tests, while each test starts its own bridge. The
// bridge's status lines show what was negotiated, and stty on the far device shows what took
// effect.
quint16 unusedPort() {
    Listener probe;
    return probe.port();
}

bool waitForPath(const QString& path, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    // exists() follows links, so this waits for the pseudo-terminal behind a link as well as for
    // the link itself.
    while (!QFile::exists(path) && !deadline.hasExpired())
        QTest::qWait(20);
    return QFile::exists(path);
}

// The far pseudo-terminal's settings as `stty -F` shows them.
QString sttyOf(const QString& device) {
    QProcess stty;
    stty.start(QStringLiteral("stty"), {QStringLiteral("-F"), device, QStringLiteral("-a")});
    stty.waitForFinished(5000);
    return QString::fromLocal8Bit(stty.readAllStandardOutput());
}

// Compares whole words, so "cstopb" is not found in "-cstopb", which means the opposite. "speed
// 57600 baud; rows 0;" becomes speed, 57600, baud, rows, 0. Empty output from a failed stty
// contains none of the words.
bool hasAll(const QString& settings, const QStringList& words) {
    const QStringList present =
        settings.simplified().remove(QLatin1Char(';')).split(QLatin1Char(' '));
    for (const QString& word : words) {
        if (!present.contains(word))
            return false;
    }
    return true;
}

} // namespace

class Ser2netTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    QProcess m_socat;
    QProcess m_ser2net;
    // Chosen once and written into the configuration, so a restarted ser2net comes back where a
    // running bridge looks for it.
    quint16 m_port = 0;
    QString m_far;    // the device ser2net serves
    QString m_serial; // the other end: the serial device the test plays
    QString m_local;  // the bridge's link

    // With -n ser2net stays in the foreground, so m_ser2net is the server itself and killing it
    // ends the service.
    void startSer2net() {
        m_ser2net.start(QStringLiteral("ser2net"),
                        {QStringLiteral("-n"), QStringLiteral("-u"), QStringLiteral("-P"),
                         m_folder.filePath(QStringLiteral("ser2net.pid")), QStringLiteral("-c"),
                         m_folder.filePath(QStringLiteral("ser2net.yaml"))});
        // Started does not yet mean listening; the bridge's repeated attempts bridge that gap.
        QVERIFY(m_ser2net.waitForStarted(5000));
    }
    void stopSer2net() {
        m_ser2net.kill();
        // Waits until the process is gone, so its port and the far device are released before a
        // restart.
        m_ser2net.waitForFinished(5000);
    }
    QStringList bridgeArguments(const QStringList& more = {}) const {
        return QStringList{QStringLiteral("127.0.0.1:%1").arg(m_port), QStringLiteral("--rfc2217"),
                           QStringLiteral("--link"), m_local} +
               more;
    }

private slots:
    void initTestCase() {
        // /usr/sbin is often missing from a user's PATH, so it is searched by name. A skip here
        // skips the tests of the whole class.
        if (QStandardPaths::findExecutable(QStringLiteral("ser2net"), {"/usr/sbin", "/usr/bin"})
                .isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
            QSKIP("needs ser2net and socat (scripts/setup.sh installs them)");
        m_far = m_folder.filePath(QStringLiteral("far"));
        m_serial = m_folder.filePath(QStringLiteral("serial"));
        m_local = m_folder.filePath(QStringLiteral("local"));
        m_socat.start(QStringLiteral("socat"), {QStringLiteral("PTY,raw,echo=0,link=") + m_far,
                                                QStringLiteral("PTY,raw,echo=0,link=") + m_serial});
        // ser2net's configuration names the far link, so both ends have to exist before it starts.
        QVERIFY(waitForPath(m_far, 5000) && waitForPath(m_serial, 5000));
        m_port = unusedPort();
        QFile config(m_folder.filePath(QStringLiteral("ser2net.yaml")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        // arg() replaces only a percent sign followed by digits, so the one in %YAML stays.
        // kickolduser lets a new bridge take the port over even if ser2net still holds the
        // connection of the previous test.
        config.write(QStringLiteral("%YAML 1.1\n---\nconnection: &bridge\n"
                                    "  accepter: telnet(rfc2217),tcp,127.0.0.1,%1\n"
                                    "  connector: serialdev,%2,9600n81,local\n"
                                    "  options:\n    kickolduser: true\n")
                         .arg(m_port)
                         .arg(m_far)
                         .toUtf8());
        // Closing flushes the text to disk before ser2net reads it.
        config.close();
        startSer2net();
    }
    void cleanupTestCase() {
        stopSer2net();
        m_socat.terminate();
        m_socat.waitForFinished(5000);
    }

    void megabyteEachWayExact() {
        BridgeProcess bridge(bridgeArguments());
        QVERIFY(!bridge.waitFor(QStringLiteral("connected")).isEmpty());
        const int local = openDevice(bridge.device());
        const int serial = openDevice(m_serial);
        QVERIFY2(local >= 0, qPrintable(bridge.device()));
        QVERIFY2(serial >= 0, qPrintable(m_serial));
        QByteArray up = randomBytes(1 << 20, 11);
        QByteArray down = randomBytes(1 << 20, 12);
        up.replace(0, 6, QByteArray::fromHex("ffff0dff0aff")); // escapes at the very start too
        // 0xFF has to be doubled on the wire. Random data holds about 1048576 / 256 = 4096 of
        // them, so more than 3000 shows that the escaping is well exercised both ways.
        QVERIFY(up.count(char(0xFF)) > 3000 && down.count(char(0xFF)) > 3000);
        const Pumped got = pump(local, up, serial, down, down.size(), up.size(), 60000);
        QCOMPARE(got.atB.size(), up.size());
        QVERIFY(got.atB == up);
        QCOMPARE(got.atA.size(), down.size());
        QVERIFY(got.atA == down);
        ::close(local);
        ::close(serial);
    }

    // A program sets the local device; within 200 ms the far device has the same bit rate,
    // stop bits and flow control. (Linux holds every pseudo-terminal, the far one too, at
    // 8 data bits without parity: cs7 and parenb cannot get through a pseudo-terminal.)
    void programSettingsReachTheFarDevice_data() {
        QTest::addColumn<QStringList>("stty");
        QTest::addColumn<QStringList>("far");
        QTest::newRow("57600 cs7 parenb") << QStringList{"57600", "cs7", "parenb"}
                                          << QStringList{"speed", "57600", "cs8", "-cstopb"};
        QTest::newRow("19200 two stop bits, rts/cts") << QStringList{"19200", "cstopb", "crtscts"}
                                                      << QStringList{"19200", "cstopb", "crtscts"};
        // -crtscts is expected too: hardware flow control has to be off while xon/xoff is on.
        QTest::newRow("115200 xon/xoff") << QStringList{"115200", "ixon", "ixoff"}
                                         << QStringList{"115200", "ixon", "ixoff", "-crtscts"};
    }
    void programSettingsReachTheFarDevice() {
        QFETCH(QStringList, stty);
        QFETCH(QStringList, far);
        BridgeProcess bridge(bridgeArguments());
        QVERIFY(!bridge.waitFor(QStringLiteral("connected")).isEmpty());
        // Lines up to this one are used up, so the line_settings_sent awaited at the end was
        // printed after it. It also keeps the bridge's first settings from mixing with those set
        // below.
        QVERIFY(!bridge.waitFor(QStringLiteral("line_settings_confirmed")).isEmpty());
        QProcess setter;
        setter.start(QStringLiteral("stty"), QStringList{QStringLiteral("-F"), m_local} + stty);
        QVERIFY(setter.waitForFinished(5000));
        // Started after stty has ended, so the time it takes to launch does not count against the
        // 200 ms.
        QElapsedTimer sinceSet;
        sinceSet.start();
        QString settings;
        // Each round runs stty on the far device again and keeps its output for the failure
        // message. Looking for 2 s, not 200 ms, tells settings that came late from settings that
        // never came.
        while (!hasAll(settings = sttyOf(m_far), far) && sinceSet.elapsed() < 2000)
            QTest::qWait(5);
        const qint64 took = sinceSet.elapsed();
        QVERIFY2(hasAll(settings, far), qPrintable(settings));
        QVERIFY2(took <= 200, qPrintable(QStringLiteral("took %1 ms").arg(took)));
        QVERIFY(!bridge.waitFor(QStringLiteral("line_settings_sent")).isEmpty());
    }

    // Data bits and parity come from --frame; ser2net's answers show that they arrived.
    void frameFromTheCommandLineIsSent() {
        BridgeProcess bridge(bridgeArguments({QStringLiteral("--baud"), QStringLiteral("57600"),
                                              QStringLiteral("--frame"), QStringLiteral("7E2")}));
        const QJsonObject answered = bridge.waitFor(QStringLiteral("line_settings_confirmed"));
        QCOMPARE(answered.value(QStringLiteral("baud")).toInt(), 57600);
        QCOMPARE(answered.value(QStringLiteral("data_bits")).toInt(), 7);
        QCOMPARE(answered.value(QStringLiteral("parity")).toString(), QStringLiteral("even"));
        QCOMPARE(answered.value(QStringLiteral("stop_bits")).toString(), QStringLiteral("2"));
        // The far pseudo-terminal can show only the rate and the two stop bits of 7E2; the 7 and
        // the even parity are checked in the answer above.
        QVERIFY(hasAll(sttyOf(m_far), {"57600", "cstopb"}));
    }

    // ser2net is killed mid-transfer and started again: the bridge connects again, sends
    // its line settings again, passes on what the program wrote meanwhile, and goes on.
    void survivesTheServerRestarting() {
        BridgeProcess bridge(bridgeArguments());
        QVERIFY(!bridge.waitFor(QStringLiteral("connected")).isEmpty());
        const int local = openDevice(bridge.device());
        const int serial = openDevice(m_serial);
        QVERIFY(!bridge.waitFor(QStringLiteral("line_settings_confirmed")).isEmpty());
        QProcess::execute(QStringLiteral("stty"),
                          {QStringLiteral("-F"), m_local, QStringLiteral("19200")});
        QVERIFY(!bridge.waitFor(QStringLiteral("line_settings_sent")).isEmpty());
        const QByteArray before = randomBytes(qsizetype(256) * 1024, 21);
        // One direction only: nothing is expected at the local end. All bytes have come through
        // before the server is killed, so what arrives later can only be from the next block.
        QVERIFY(pump(local, before, serial, {}, 0, before.size(), 20000).atB == before);

        stopSer2net();
        QVERIFY(!bridge.waitFor(QStringLiteral("disconnected")).isEmpty());
        // 48 KiB stays below the 64 KiB that the bridge keeps while disconnected, so none of it
        // may be lost.
        const QByteArray meanwhile = randomBytes(qsizetype(48) * 1024, 22);
        QCOMPARE(writeAll(local, meanwhile, 3000), meanwhile.size());
        startSer2net();

        // The pause between attempts can have grown to 30 s, hence 40 s.
        QVERIFY(!bridge.waitFor(QStringLiteral("connected"), 40000).isEmpty());
        const QJsonObject resent = bridge.waitFor(QStringLiteral("line_settings_sent"));
        // Nobody ran stty since the restart, so the bridge must have remembered 19200 itself.
        QCOMPARE(resent.value(QStringLiteral("baud")).toInt(), 19200);
        const QByteArray arrived = readFor(serial, meanwhile.size(), 20000);
        QCOMPARE(arrived.size(), meanwhile.size());
        QVERIFY(arrived == meanwhile);
        const QByteArray up = randomBytes(qsizetype(256) * 1024, 23);
        const QByteArray down = randomBytes(qsizetype(256) * 1024, 24);
        const Pumped after = pump(local, up, serial, down, down.size(), up.size(), 30000);
        QVERIFY(after.atB == up);
        QVERIFY(after.atA == down);
        QVERIFY(hasAll(sttyOf(m_far), {"19200"}));
        ::close(local);
        ::close(serial);
    }
};

QTEST_GUILESS_MAIN(Ser2netTest)
#include "tst_ser2net.moc"
