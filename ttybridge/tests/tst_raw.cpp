// ttybridge in raw TCP mode against a plain TCP listener (what a module's port in work
// mode TCP Server is): bytes both ways, writes kept while disconnected, the link and a
// clean stop, usage errors.
#include "BridgeFixture.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>

using namespace fixture;

namespace {

// Runs the real bridge program against a listener inside the test, which plays the remote end.
// Most tests follow one path: start the bridge, learn its device from the status lines, accept its
// connection, then move bytes between the device and the accepted socket. Status lines are
// consumed as they are read, so events have to be awaited in the order the bridge prints them. The
// tests of the default link, of errors and of help start the program directly, because they look
// at its plain output or environment. The constant is the 65536 bytes that the bridge has to hold
// while disconnected.
constexpr qsizetype Kept = qsizetype(64) * 1024;

QStringList bridgeTo(const Listener& listener, const QTemporaryDir& folder,
                     const QString& name = QStringLiteral("dev")) {
    return {QStringLiteral("127.0.0.1:%1").arg(listener.port()), QStringLiteral("--link"),
            folder.filePath(name)};
}

} // namespace

class RawBridgeTest : public QObject {
    Q_OBJECT
private slots:
    void megabyteEachWayExact() {
        QTemporaryDir folder;
        Listener listener;
        BridgeProcess bridge(bridgeTo(listener, folder));
        // device() waits for the start line, so the pseudo-terminal exists before it is opened.
        const int device = openDevice(bridge.device());
        QVERIFY(device >= 0);
        const int peer = listener.accept();
        QVERIFY(peer >= 0);
        QVERIFY(!bridge.waitFor(QStringLiteral("connected")).isEmpty());
        // Different seeds make the two directions distinguishable, so bytes echoed or sent back
        // the wrong way cannot pass. Fixed seeds repeat the same bytes on each run.
        const QByteArray up = randomBytes(1 << 20, 1);
        const QByteArray down = randomBytes(1 << 20, 2);
        const Pumped got = pump(device, up, peer, down, down.size(), up.size(), 30000);
        // pump returns what it has when time runs out, so the sizes are compared first: a failure
        // then shows how far the transfer got.
        QCOMPARE(got.atB.size(), up.size());
        QVERIFY(got.atB == up);
        QCOMPARE(got.atA.size(), down.size());
        QVERIFY(got.atA == down);
        ::close(peer);
        ::close(device);
    }

    // The connection ends; the program goes on writing; the first 64 KiB arrive after the
    // reconnect, the rest is reported as dropped.
    void writesWhileDisconnectedArriveUpToTheBound() {
        QTemporaryDir folder;
        Listener listener;
        BridgeProcess bridge(bridgeTo(listener, folder));
        const int device = openDevice(bridge.device());
        int peer = listener.accept();
        QVERIFY(!bridge.waitFor(QStringLiteral("connected")).isEmpty());
        const quint16 port = listener.port();
        // The listener closes before the connection does. In the other order the bridge could
        // connect again at once and there would be no time offline to test.
        listener.close();
        ::close(peer);
        // Bytes written before the bridge has noticed the loss could go into the dead socket
        // instead of being kept.
        QVERIFY(!bridge.waitFor(QStringLiteral("disconnected")).isEmpty());

        const QByteArray written = randomBytes(qsizetype(100) * 1024, 3);
        // 100 KiB is more than a pseudo-terminal buffers, so this succeeds only if the bridge goes
        // on reading the device while offline, even past what it keeps.
        QCOMPARE(writeAll(device, written, 5000), written.size());
        qint64 dropped = 0;
        // The total is cumulative and may come in several reports. The loop ends at 102400 - 65536
        // = 36864 bytes or more, and the comparison after it rejects a total that went past.
        while (dropped < written.size() - Kept) {
            const QJsonObject report = bridge.waitFor(QStringLiteral("bytes_dropped"));
            QVERIFY2(!report.isEmpty(), "no bytes_dropped report");
            dropped = report.value(QStringLiteral("total")).toInteger();
        }
        QCOMPARE(dropped, written.size() - Kept);

        listener.listen(port);
        // Longer than the longest pause between attempts, 30 s in ReconnectTest.
        peer = listener.accept(40000);
        QVERIFY(peer >= 0);
        // Asks for all 100 KiB although 64 are expected, so the read does not stop at the bound
        // and surplus bytes would show up within the 1.5 s.
        const QByteArray arrived = readFor(peer, written.size(), 1500);
        QCOMPARE(arrived.size(), Kept);
        QVERIFY(arrived == written.left(Kept));
        ::close(peer);
        ::close(device);
    }

    void twoBridgesSideBySide() {
        QTemporaryDir folder;
        Listener first;
        Listener second;
        BridgeProcess one(bridgeTo(first, folder, QStringLiteral("one")));
        BridgeProcess two(bridgeTo(second, folder, QStringLiteral("two")));
        QVERIFY(!one.device().isEmpty());
        // Opened through its link, which is there once the start line was read above; the second
        // device is opened by its own name.
        const int deviceOne = openDevice(folder.filePath(QStringLiteral("one")));
        const int deviceTwo = openDevice(two.device());
        const int peerOne = first.accept();
        const int peerTwo = second.accept();
        // The counts are the lengths of the two texts: 8 bytes of "from one" come out of the
        // device and 6 of "to one" out of the connection.
        const Pumped viaOne = pump(deviceOne, "to one", peerOne, "from one", 8, 6, 3000);
        const Pumped viaTwo = pump(deviceTwo, "to two", peerTwo, "from two", 8, 6, 3000);
        QCOMPARE(viaOne.atA, QByteArray("from one"));
        QCOMPARE(viaOne.atB, QByteArray("to one"));
        QCOMPARE(viaTwo.atA, QByteArray("from two"));
        QCOMPARE(viaTwo.atB, QByteArray("to two"));
        for (const int fd : {deviceOne, deviceTwo, peerOne, peerTwo})
            ::close(fd);
    }

    void stopsCleanlyOnSignal_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void stopsCleanlyOnSignal() {
        QFETCH(int, signal);
        QTemporaryDir folder;
        Listener listener;
        BridgeProcess bridge(bridgeTo(listener, folder));
        const QString device = bridge.device();
        const QString link = folder.filePath(QStringLiteral("dev"));
        QCOMPARE(QFileInfo(link).symLinkTarget(), device);
        const int peer = listener.accept();
        QVERIFY(!bridge.waitFor(QStringLiteral("connected")).isEmpty());

        ::kill(pid_t(bridge.process().processId()), signal);
        QVERIFY(bridge.process().waitForFinished(5000));
        QCOMPARE(bridge.process().exitCode(), 0);
        // exists() follows links, and the pseudo-terminal is gone with the process, so a link left
        // behind would look absent to it. isSymLink() catches that dangling link.
        QVERIFY(!QFileInfo::exists(link) && !QFileInfo(link).isSymLink());
        char byte = 0;
        pollfd closed{peer, POLLIN, 0};
        // The socket does not block, so the test waits until the end of the stream can be read; an
        // early read would return -1 instead of 0.
        QCOMPARE(::poll(&closed, 1, 2000), 1);
        QCOMPARE(::read(peer, &byte, 1), ssize_t(0)); // the connection was closed
        ::close(peer);
    }

    void defaultLinkUnderTheRuntimeFolder() {
        QTemporaryDir runtime;
        Listener listener;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        QProcess bridge;
        bridge.setProcessEnvironment(environment);
        // Without --json-status the first line of output is the bare device path. Nobody calls
        // accept(): the kernel completes the connection from the listener's backlog.
        bridge.start(bridgePath(), {QStringLiteral("127.0.0.1:%1").arg(listener.port())});
        QVERIFY(bridge.waitForReadyRead(5000));
        const QString device = QString::fromLocal8Bit(bridge.readLine()).trimmed();
        QVERIFY(device.startsWith(QLatin1String("/dev/pts/")));
        const QString link =
            runtime.filePath(QStringLiteral("ttybridge/127.0.0.1-%1").arg(listener.port()));
        QCOMPARE(QFileInfo(link).symLinkTarget(), device);
        bridge.terminate();
        QVERIFY(bridge.waitForFinished(5000));
        QVERIFY(!QFileInfo(link).isSymLink());
    }

    // Status 2 stands for a command line that cannot be used, status 1 for a usable one whose link
    // cannot be placed.
    void friendlyErrors_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("withRuntimeFolder");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("says");
        QTest::newRow("nothing to bridge to") << QStringList() << true << 2 << "192.168.0.7:8899";
        QTest::newRow("no port") << QStringList{"192.168.0.7"} << true << 2
                                 << "192.168.0.7 is no HOST:PORT";
        QTest::newRow("port out of range")
            << QStringList{"192.168.0.7:70000"} << true << 2 << "1-65535";
        QTest::newRow("bad baud") << QStringList{"h:1", "--baud", "fast"} << true << 2
                                  << "--baud fast";
        QTest::newRow("bad frame")
            << QStringList{"h:1", "--frame=9Q1"} << true << 2 << "--frame 9Q1";
        QTest::newRow("unknown option")
            << QStringList{"h:1", "--speed"} << true << 2 << "unknown option --speed";
        // With no XDG_RUNTIME_DIR there is no default place for the link, so the message has to
        // name the option that sets one.
        QTest::newRow("no runtime folder") << QStringList{"h:1"} << false << 1 << "--link PATH";
        QTest::newRow("link folder missing")
            << QStringList{"h:1", "--link", "/nonexistent/folder/dev"} << true << 1
            << "/nonexistent/folder";
    }
    void friendlyErrors() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, withRuntimeFolder);
        QFETCH(QString, says);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Removed first, so that the variable of the session running the tests cannot reach the
        // row that needs it unset.
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        QTemporaryDir runtime;
        if (withRuntimeFolder)
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        QProcess bridge;
        bridge.setProcessEnvironment(environment);
        bridge.start(bridgePath(), arguments);
        QVERIFY(bridge.waitForFinished(5000));
        QTEST(bridge.exitCode(), "status");
        const QString errors = QString::fromLocal8Bit(bridge.readAllStandardError());
        QVERIFY2(errors.contains(says), qPrintable(errors));
    }

    void helpExplainsAndSucceeds() {
        QProcess bridge;
        bridge.start(bridgePath(), {QStringLiteral("--help")});
        QVERIFY(bridge.waitForFinished(5000));
        QCOMPARE(bridge.exitCode(), 0);
        const QString help = QString::fromLocal8Bit(bridge.readAllStandardOutput());
        for (const char* option : {"--link", "--rfc2217", "--baud", "--json-status", "Example:"})
            QVERIFY2(help.contains(QLatin1String(option)), option);
    }
};

QTEST_GUILESS_MAIN(RawBridgeTest)
#include "tst_raw.moc"
