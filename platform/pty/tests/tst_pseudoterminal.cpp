// The pseudo-terminal as a local serial device: bytes pass unchanged both ways, a program's
// line settings are seen on this side, and settings made here reach the program.
#include "PseudoTerminal.h"
#include "TerminalSpeed.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

using namespace platform;

namespace {

// What a program does: opens the device (blocking, as most do).
int openDevice(const PseudoTerminal& pty) {
    return ::open(QFile::encodeName(pty.devicePath()).constData(), O_RDWR | O_NOCTTY);
}

// Collects bytes until count is reached, a read fails or ends, or 50 polls of 20 ms have brought
// nothing, about one second of waiting in total. Arriving data does not reset the idle count, so a
// stalled transfer shows as a short result instead of hanging the test. The result can be longer
// than count, since a read takes whatever is there.
QByteArray readAtLeast(int fd, qsizetype count) {
    QByteArray bytes;
    char buffer[4096];
    for (int idle = 0; bytes.size() < count && idle < 50;) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 20) <= 0) {
            ++idle;
            continue;
        }
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        bytes.append(buffer, got);
    }
    return bytes;
}

} // namespace

// Plays both roles in one process: PseudoTerminal is the bridge side, and a second descriptor from
// openDevice stands for the program. The terminal tests each open a fresh pseudo-terminal, so no
// settings carry over; the last tests check the text forms of the settings and need no terminal.
class PseudoTerminalTest : public QObject {
    Q_OBJECT
private slots:
    void bytesPassUnchangedBothWays() {
        QString error;
        const auto pty = PseudoTerminal::open(&error);
        QVERIFY2(pty, qPrintable(error));
        const int device = openDevice(*pty);
        QVERIFY(device >= 0);
        QByteArray bytes(3000, Qt::Uninitialized);
        // The fixed seed gives the same bytes on each run; the 3000 bytes are filled as 750 whole
        // quint32 values.
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        // Chosen values are appended so that they occur whatever the generator yields; with them
        // the data is 3009 bytes.
        bytes += QByteArray::fromHex("0d0a0aff0300111304");

        // The whole block is written before anything reads it, and the device descriptor blocks,
        // so the block has to fit in the terminal's buffer.
        QCOMPARE(::write(device, bytes.constData(), bytes.size()), bytes.size());
        QCOMPARE(readAtLeast(pty->masterDescriptor(), bytes.size()), bytes);
        // The master does not block, so a terminal that took only part of the block would give a
        // short count here.
        QCOMPARE(::write(pty->masterDescriptor(), bytes.constData(), bytes.size()), bytes.size());
        QCOMPARE(readAtLeast(device, bytes.size()), bytes);
        ::close(device);
    }

    // A program closing the device does not hang up this side.
    void closingTheDeviceKeepsTheBridgeSide() {
        QString error;
        const auto pty = PseudoTerminal::open(&error);
        QVERIFY(pty);
        ::close(openDevice(*pty));
        pollfd ready{pty->masterDescriptor(), POLLIN, 0};
        // poll reports a hang-up even when only POLLIN is asked for, so 0 means that neither data
        // nor a hang-up came within 50 ms.
        QCOMPARE(::poll(&ready, 1, 50), 0);
        const int device = openDevice(*pty);
        QCOMPARE(::write(device, "x", 1), 1);
        QCOMPARE(readAtLeast(pty->masterDescriptor(), 1), QByteArray("x"));
        ::close(device);
    }

    // speed is the termios code a program passes, baud the plain number expected back; flags go
    // into c_cflag and inputFlags into c_iflag.
    void programSettingsAreSeen_data() {
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("inputFlags");
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("stops");
        QTest::addColumn<int>("flow");
        QTest::newRow("57600 2 stop bits") << int(B57600) << int(CSTOPB) << 0 << 57600
                                           << int(StopBits::Two) << int(FlowControl::None);
        QTest::newRow("115200 rts/cts") << int(B115200) << int(CRTSCTS) << 0 << 115200
                                        << int(StopBits::One) << int(FlowControl::Hardware);
        QTest::newRow("1200 xon/xoff") << int(B1200) << 0 << int(IXON | IXOFF) << 1200
                                       << int(StopBits::One) << int(FlowControl::XonXoff);
    }
    void programSettingsAreSeen() {
        QFETCH(int, speed);
        QFETCH(int, flags);
        QFETCH(int, inputFlags);
        QString error;
        const auto pty = PseudoTerminal::open(&error);
        const int device = openDevice(*pty);
        termios settings{};
        ::tcgetattr(device, &settings);
        ::cfsetspeed(&settings, speed_t(speed));
        settings.c_cflag |= tcflag_t(flags);
        settings.c_iflag |= tcflag_t(inputFlags);
        QCOMPARE(::tcsetattr(device, TCSANOW, &settings), 0);

        const LineSettings seen = pty->lineSettings();
        QTEST(int(seen.baud), "baud");
        QTEST(int(seen.stopBits), "stops");
        QTEST(int(seen.flow), "flow");
        ::close(device);
    }

    // The kernel keeps a pseudo-terminal at 8 data bits without parity; the bridge relies on
    // this being so when it tells the user where data bits and parity come from.
    void dataBitsAndParityStayEightNone() {
        QString error;
        const auto pty = PseudoTerminal::open(&error);
        const int device = openDevice(*pty);
        termios settings{};
        ::tcgetattr(device, &settings);
        // CSIZE is cleared first, as CS7 merged into CS8 would still be CS8 and 7 bits would not
        // really be asked for.
        settings.c_cflag = (settings.c_cflag & ~CSIZE) | CS7 | PARENB;
        ::tcsetattr(device, TCSANOW, &settings);
        QCOMPARE(pty->lineSettings().dataBits, 8);
        QCOMPARE(pty->lineSettings().parity, Parity::None);
        ::close(device);
    }

    void appliedSettingsReachTheProgram() {
        QString error;
        const auto pty = PseudoTerminal::open(&error);
        const int device = openDevice(*pty);
        LineSettings line;
        line.baud = 250000; // no termios speed code has it
        line.stopBits = StopBits::Two;
        line.flow = FlowControl::Hardware;
        QVERIFY2(pty->apply(line, &error), qPrintable(error));
        termios settings{};
        ::tcgetattr(device, &settings);
        // The flags can be checked through tcgetattr, but the rate is read with terminalSpeed,
        // which gives it as a number.
        QCOMPARE(terminalSpeed(device), 250000u);
        QVERIFY(settings.c_cflag & CSTOPB);
        QVERIFY(settings.c_cflag & CRTSCTS);
        QCOMPARE(pty->lineSettings().baud, 250000u);
        ::close(device);
    }

    void frameTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("dataBits");
        QTest::addColumn<int>("parity");
        QTest::addColumn<int>("stops");
        QTest::newRow("8N1") << "8N1" << true << 8 << int(Parity::None) << int(StopBits::One);
        QTest::newRow("7e1 lower case")
            << "7e1" << true << 7 << int(Parity::Even) << int(StopBits::One);
        QTest::newRow("5M1.5") << "5M1.5" << true << 5 << int(Parity::Mark)
                               << int(StopBits::OneAndHalf);
        QTest::newRow("8S2") << "8S2" << true << 8 << int(Parity::Space) << int(StopBits::Two);
        // The next three texts have one wrong part each: the data bits in 9N1, the parity letter
        // in 8X1, the stop bits in 8N3. The zeros in the refused rows are fillers, as the test
        // returns before comparing them.
        QTest::newRow("9N1") << "9N1" << false << 0 << 0 << 0;
        QTest::newRow("8X1") << "8X1" << false << 0 << 0 << 0;
        QTest::newRow("8N3") << "8N3" << false << 0 << 0 << 0;
        QTest::newRow("empty") << "" << false << 0 << 0 << 0;
    }
    void frameTexts() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const auto frame = parseFrame(text);
        QCOMPARE(frame.has_value(), valid);
        if (!frame)
            return;
        QTEST(frame->dataBits, "dataBits");
        QTEST(int(frame->parity), "parity");
        QTEST(int(frame->stopBits), "stops");
    }

    void describedForPeople() {
        LineSettings line;
        line.baud = 57600;
        line.dataBits = 7;
        line.parity = Parity::Even;
        QCOMPARE(describe(line), QStringLiteral("57600 7E1, no flow control"));
        // With flow control set, its name goes in front of the words, where "no" stood before;
        // OneAndHalf turns 7E1 into 7E1.5.
        line.flow = FlowControl::Hardware;
        line.stopBits = StopBits::OneAndHalf;
        QCOMPARE(describe(line), QStringLiteral("57600 7E1.5, rts/cts flow control"));
    }
};

QTEST_GUILESS_MAIN(PseudoTerminalTest)
#include "tst_pseudoterminal.moc"
