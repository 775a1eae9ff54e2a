// The Qt serial port on a pseudo-terminal: bytes both ways, and the open errors told apart;
// the serial devices of a device folder and the group that owns a device.
#include "SerialDevices.h"
#include "SerialPort.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QSignalSpy>
#include <QTest>

#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The far end of a pseudo-terminal pair.
struct PtyPair {
    // Non-blocking, so read() returns at once when nothing has arrived and a test can poll it.
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    QString slave;
    PtyPair() {
        // The slave side can be opened only after grantpt() and unlockpt(); if a step fails, slave
        // stays empty, which bytesBothWays() checks first.
        if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0)
            slave = QString::fromLocal8Bit(::ptsname(master));
    }
    ~PtyPair() {
        if (master >= 0)
            ::close(master);
    }
    QByteArray read() const {
        char buffer[64];
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        return n > 0 ? QByteArray(buffer, n) : QByteArray();
    }
};

} // namespace

class TestSerialPort : public QObject {
    Q_OBJECT
private slots:
    // Supplies the rows for comPortDevice(); Qt Test pairs the two by the _data suffix and runs
    // the test once per row.
    void comPortDevice_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("device");
        QTest::newRow("COM1") << "/dev/ttyS%1" << 1 << "/dev/ttyS0";
        QTest::newRow("COM12") << "/dev/ttyUSB%1" << 12 << "/dev/ttyUSB11";
        QTest::newRow("no place holder") << "/dev/pts/7" << 3 << "/dev/pts/7";
        QTest::newRow("COM0") << "/dev/ttyS%1" << 0 << "";
    }
    void comPortDevice() {
        QFETCH(QString, pattern);
        QFETCH(int, number);
        QFETCH(QString, device);
        QCOMPARE(platform::comPortDevice(pattern, number), device);
    }

    void bytesBothWays() {
        PtyPair pty;
        QVERIFY(!pty.slave.isEmpty());
        const auto port = platform::createSerialPort();
        platform::SerialError error;
        QVERIFY2(port->open(pty.slave, &error), qPrintable(error.text));
        QVERIFY(port->isOpen());
        // The length is given because the data holds a zero byte, at which a plain C string would
        // end.
        QVERIFY(port->write(QByteArray("\x55\xBC\x00\xFF", 4)));
        QByteArray sent;
        // The macro evaluates its expression repeatedly, so sent gathers the bytes even if they
        // come in pieces; a read with nothing waiting appends nothing.
        QTRY_COMPARE((sent += pty.read()), QByteArray("\x55\xBC\x00\xFF", 4));
        // The spy is in place before the far end writes, so the signal cannot be missed.
        // data.wait() runs the event loop that delivers it.
        QSignalSpy data(port.get(), &platform::SerialPort::dataReceived);
        QCOMPARE(::write(pty.master, "\x0D\x0A\x11", 3), 3);
        QVERIFY(data.wait(1000));
        // A terminal in its usual line mode could turn 0x0D into 0x0A, and software flow control
        // would swallow 0x11, so these bytes show that the port is raw.
        QCOMPARE(port->readAll(), QByteArray("\x0D\x0A\x11")); // no line translation
        port->close();
        QVERIFY(!port->isOpen());
    }

    void missingDeviceIsAnInvalidPort() {
        const auto port = platform::createSerialPort();
        platform::SerialError error;
        QVERIFY(!port->open(QStringLiteral("/dev/no-such-tty-here"), &error));
        QCOMPARE(error.kind, platform::SerialError::Kind::InvalidPort);
        QCOMPARE(error.number, platform::InvalidPortErrorNumber);
    }

    void openPortIsInUse() {
        PtyPair pty;
        const auto first = platform::createSerialPort();
        const auto second = platform::createSerialPort();
        QVERIFY(first->open(pty.slave));
        platform::SerialError error;
        // Opening the same object twice is stopped by the isOpen() check in open(), before Qt is
        // asked.
        QVERIFY(!first->open(pty.slave, &error));
        QCOMPARE(error.kind, platform::SerialError::Kind::PortInUse);
        // A second object gets as far as Qt's open, which reports a permission error; since this
        // user may access the device, openError() turns that into PortInUse.
        QVERIFY(!second->open(pty.slave, &error));
        QCOMPARE(error.kind, platform::SerialError::Kind::PortInUse);
        QCOMPARE(error.number, platform::PortInUseErrorNumber);
        first->close();
        // Succeeds only if close() on the first port gave up its hold on the device.
        QVERIFY(second->open(pty.slave));
    }

    void presentSerialDevices() {
        QTemporaryDir dev;
        // Plain files can play the devices, because the listing asks only that a node can be
        // opened. ttyX0 and console match none of its name patterns.
        for (const char* name :
             {"ttyS0", "ttyS10", "ttyS2", "ttyUSB0", "ttyACM1", "ttyX0", "console"})
            QVERIFY(QFile(dev.filePath(QString::fromLatin1(name))).open(QIODevice::WriteOnly));
        QVERIFY(QDir(dev.path()).mkdir(QStringLiteral("ttyS3"))); // not a device
        // Opening a link without a target fails with ENOENT, which is not among the errors that
        // count as a device being there.
        QVERIFY(QFile::link(dev.filePath(QStringLiteral("gone")), // nothing behind it
                            dev.filePath(QStringLiteral("ttyUSB9"))));
        // The kinds come in alphabetical order, ACM, S, USB; within ttyS the numbers run 0, 2, 10,
        // where a plain text sort would put ttyS10 before ttyS2.
        const QStringList expected{
            dev.filePath(QStringLiteral("ttyACM1")), dev.filePath(QStringLiteral("ttyS0")),
            dev.filePath(QStringLiteral("ttyS2")), dev.filePath(QStringLiteral("ttyS10")),
            dev.filePath(QStringLiteral("ttyUSB0"))};
        QCOMPARE(platform::presentSerialDevices(dev.path()), expected);
        QTemporaryDir empty;
        QVERIFY(platform::presentSerialDevices(empty.path()).isEmpty());
    }

    void deviceGroup() {
        QTemporaryDir dev;
        const QString device = dev.filePath(QStringLiteral("ttyUSB0"));
        QVERIFY(QFile(device).open(QIODevice::WriteOnly));
        const struct group* uucp = ::getgrnam("uucp");
        // Giving the file to another owner and group normally takes root, so the test is skipped
        // where that fails.
        if (!uucp || ::chown(QFile::encodeName(device).constData(), 0, uucp->gr_gid) != 0)
            QSKIP("the device's group cannot be set here (needs root and group uucp)");
        QCOMPARE(platform::deviceGroup(device), QStringLiteral("uucp"));
        // stat() fails on a missing path, and the answer is an empty string.
        QCOMPARE(platform::deviceGroup(dev.filePath(QStringLiteral("missing"))), QString());
    }
};

// Provides a main() with a QCoreApplication, so the signals have an event loop but no display is
// needed.
QTEST_GUILESS_MAIN(TestSerialPort)
#include "tst_serialport.moc"
