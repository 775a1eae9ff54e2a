// The serial exchange against the simulated module on a pseudo-terminal.
#include "SerialExchange.h"
#include "SerialModule.h"
#include "SerialPort.h"
#include "SingleModule.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace modsetup;

namespace {

// The PC side with the module on COM1. With no lang.txt rows every text is its key.
struct Bench {
    // readConfiguration expects this same address back in area.moduleIp, so the two must change
    // together.
    sim::SerialModule module{sim::defaultModuleRecord(QStringLiteral("192.168.0.20"))};
    std::unique_ptr<platform::SerialPort> port = platform::createSerialPort();
    LangTable lang;
    // Declared after the port and the table it is built on, so it is destroyed before them.
    std::unique_ptr<SerialExchange> exchange;
    QString log;
    QList<QByteArray> records;
    QString version;

    // With an empty pattern the exchange talks to the simulated module. With any other it goes to
    // the device named there, and the module, though opened, takes no part.
    explicit Bench(const QString& pattern = QString()) {
        if (!module.open())
            qFatal("no pseudo-terminal");
        exchange = std::make_unique<SerialExchange>(
            *port, lang, pattern.isEmpty() ? module.slaveName() : pattern);
        // Connected before any test issues a command, so that lines logged during the call itself
        // are caught too.
        QObject::connect(
            exchange.get(), &SerialExchange::logged, [this](const QString& text, LogMode mode) {
                // Replace drops everything logged before; any other mode adds a line. A Replace
                // with "a" followed by an added "b" leaves "a\r\nb", which is why tests can check
                // both the start and the end of the log.
                log = mode == LogMode::Replace ? text : log + QStringLiteral("\r\n") + text;
            });
        QObject::connect(exchange.get(), &SerialExchange::recordReceived,
                         [this](const QByteArray& frame) { records << frame; });
        QObject::connect(exchange.get(), &SerialExchange::versionReceived,
                         [this](const QString& text) { version = text; });
    }

    // Waits for the exchange to end (answer or time-out).
    bool settled() {
        // One second longer than the exchange's own limit, so that a time-out counts as an ending
        // and not as a failed wait. qWait runs the event loop, without which neither the answer
        // nor the time-out would be handled.
        const QDeadlineTimer deadline(AnswerTimeoutMs + 1000);
        while (port->isOpen() && !deadline.hasExpired())
            QTest::qWait(10);
        // Still false when the deadline passed with the port open, or when the port is closed but
        // the exchange calls itself busy.
        return !port->isOpen() && !exchange->busy();
    }
};

// A module on a line as slow as a real one: socat on a pseudo-terminal takes the two
// command bytes, then sends the answer one byte at a time with a pause after each.
struct PacedPeer {
    // Must stay ahead of device, whose initializer asks it for a path.
    QTemporaryDir dir;
    QProcess socat;
    QString device = dir.filePath(QStringLiteral("tty"));

    // Returns true once the device link exists, so a Bench can open it at once. False means the
    // script could not be written or the link did not appear within five seconds.
    bool start(const QByteArray& answer, int pauseMs) {
        // Holds the answer back until a command has arrived; otherwise bytes could be sent before
        // the exchange has opened the port.
        QString script = QStringLiteral("head -c 2 >/dev/null\n");
        // Each byte becomes a three-digit octal escape, so that any value passes through the shell
        // unharmed. 'V' is 0x56, octal 126, and with a pause of 150 ms it gives printf '\126' and
        // then sleep 0.15. The cast to quint8 keeps bytes above 0x7F from turning negative.
        for (const char byte : answer)
            script += QStringLiteral("printf '\\%1'\nsleep %2\n")
                          .arg(static_cast<quint8>(byte), 3, 8, QLatin1Char('0'))
                          .arg(pauseMs / 1000.0);
        // Keeps the line open after the last byte, so that the exchange has to end by its own
        // judgement and not because the peer hung up.
        script += QStringLiteral("sleep 10\n");
        // A script file: socat would read the escapes of a command given inline.
        const QString scriptFile = dir.filePath(QStringLiteral("answer.sh"));
        QFile file(scriptFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(script.toLatin1()) < 0)
            return false;
        // Closing flushes the script to disk before the shell reads it.
        file.close();
        // raw and echo=0 stop the terminal from translating bytes or sending the command back as
        // if it were an answer.
        socat.start(QStringLiteral("socat"), {QStringLiteral("PTY,link=%1,raw,echo=0").arg(device),
                                              QStringLiteral("EXEC:sh %1").arg(scriptFile)});
        const QDeadlineTimer deadline(5000);
        while (!QFileInfo::exists(device) && !deadline.hasExpired())
            QTest::qWait(10);
        return QFileInfo::exists(device);
    }
    // The script may still be in its last sleep, so socat is killed rather than left to finish,
    // and waited for before the process object and the folder go away.
    ~PacedPeer() {
        socat.kill();
        socat.waitForFinished(1000);
    }
};

// A device folder of its own, which another user may look into.
struct DeviceFolder {
    QTemporaryDir dir;
    // QTemporaryDir creates its folder for the owner alone. Without search permission for others,
    // the user nobody could not even see that a device exists, and a refused device would look
    // like a missing one.
    DeviceFolder() { ::chmod(QFile::encodeName(dir.path()).constData(), 0755); }
    // A device file owned by root and group, read and written by both only.
    bool addDevice(const QString& name, const char* group) {
        const QString path = dir.filePath(name);
        const struct group* owner = ::getgrnam(group);
        // The order matters: the file must exist before its owner and mode can be set, and owner
        // is checked before gr_gid is read, since getgrnam returns null for an unknown group. Mode
        // 0660 gives nothing to other users, which is what makes the open fail for nobody.
        return QFile(path).open(QIODevice::WriteOnly) && owner &&
               ::chown(QFile::encodeName(path).constData(), 0, owner->gr_gid) == 0 &&
               ::chmod(QFile::encodeName(path).constData(), 0660) == 0;
    }
};

// While it lives, the process acts as the user nobody, outside every group of devices.
struct AsNobody {
    static constexpr uid_t Nobody = 65534;
    // True only if the process was root and the switch worked. Only the effective user changes;
    // the real one stays root, which is what allows the way back.
    bool active = ::geteuid() == 0 && ::seteuid(Nobody) == 0;
    // Later tests and the removal of root's files need root again, so a failed return ends the
    // whole run.
    ~AsNobody() {
        if (active && ::seteuid(0) != 0)
            qFatal("cannot become root again");
    }
};

// The real texts, for tests that check wording; a Bench starts with an empty table instead.
LangTable shippedLang(int langIndex) {
    QFile file(QStringLiteral(MODSETUP_LANG_FILE));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no lang.txt");
    LangTable lang = LangTable::parse(file.readAll());
    lang.setLangIndex(langIndex);
    return lang;
}

} // namespace

// Each test slot that runs an exchange builds its own Bench, so no module state, log or open port
// carries over from one row to the next.
class TestSerialExchange : public QObject {
    Q_OBJECT
private slots:
    // Leading digits count and the rest is ignored. Text without digits gives 0, a number that
    // invalidPort expects to be refused.
    void portNumbers() {
        QCOMPARE(comNumberOf(QStringLiteral("3")), 3);
        QCOMPARE(comNumberOf(QStringLiteral("12abc")), 12);
        QCOMPARE(comNumberOf(QStringLiteral("x")), 0);
    }

    void readConfiguration_data() {
        QTest::addColumn<int>("place");
        QTest::addColumn<bool>("byteByByte");
        QTest::addColumn<bool>("accepted");
        // The checksum is accepted at either of two places, and only a frame wrong at both is
        // refused. The place travels as an int and is cast back in the test.
        QTest::newRow("checksum at byte 30")
            << int(sim::SerialModule::ChecksumPlace::Byte30) << false << true;
        QTest::newRow("checksum at byte 31")
            << int(sim::SerialModule::ChecksumPlace::Byte31) << false << true;
        QTest::newRow("both wrong")
            << int(sim::SerialModule::ChecksumPlace::Wrong) << false << false;
        // The same good answer in pieces: the exchange has to collect the bytes instead of judging
        // the first one.
        QTest::newRow("one byte at a time")
            << int(sim::SerialModule::ChecksumPlace::Byte30) << true << true;
    }
    void readConfiguration() {
        QFETCH(int, place);
        QFETCH(bool, byteByByte);
        QFETCH(bool, accepted);
        Bench bench;
        bench.module.setChecksumPlace(sim::SerialModule::ChecksumPlace(place));
        bench.module.setByteByByte(byteByByte);
        // The spy has to be in place before the command is sent, or the count below would miss it.
        QSignalSpy commands(&bench.module, &sim::SerialModule::commandReceived);
        bench.exchange->readConfig(QStringLiteral("1"));
        // readConfig returns while the exchange is still under way; the answer is handled only
        // when settled runs the event loop.
        QVERIFY(bench.port->isOpen());
        QVERIFY(bench.settled());
        QCOMPARE(commands.size(), 1);
        QCOMPARE(commands[0][0].toByteArray(), QByteArray("\x55\xBC"));
        QVERIFY(bench.log.startsWith(QStringLiteral("lang_operat_tip\r\nlang_sendReadCmd 55 BC ")));
        if (accepted) {
            QCOMPARE(bench.records.size(), 1);
            ParameterArea area;
            // Decodes the received frame again, so the check covers the content and not just the
            // arrival of a record.
            QVERIFY(showcfg(bench.records[0], true, area));
            QCOMPARE(area.moduleIp, QStringLiteral("192.168.0.20"));
            QVERIFY(bench.log.endsWith(QStringLiteral("lang_readfromCOMok")));
        } else {
            // A bad checksum must not deliver a record at all, only the error line.
            QVERIFY(bench.records.isEmpty());
            QVERIFY(bench.log.endsWith(QStringLiteral("lang_readfromCOMerror")));
        }
    }

    void writeConfiguration() {
        Bench bench;
        ParameterArea area;
        area.moduleIp = QStringLiteral("10.1.2.3");
        bench.exchange->writeConfig(QStringLiteral("1"), area);
        QVERIFY(bench.settled());
        // The expected record is built from the same area through makecfgbuf, so every field is
        // compared, not only the address set above. The result is dereferenced unchecked, so the
        // area must be one that makecfgbuf accepts.
        QCOMPARE(toByteArray(bench.module.record()), toByteArray(recordOfFrame(*makecfgbuf(area))));
        QVERIFY(bench.log.contains(QStringLiteral("lang_canshu55 BA ")));
        QVERIFY(bench.log.endsWith(QStringLiteral("lang_sendSetupCmd\r\nlang_receiveAck")));
    }

    void answers_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("lastLine");
        // NOLINTNEXTLINE(modernize-raw-string-literal): 0x3F is the checksum byte, not a "?"
        QTest::newRow("E and checksum") << QByteArray("E\x3F") << "lang_sumError3F";
        QTest::newRow("E alone") << QByteArray("E") << "lang_commError";
        QTest::newRow("E of three bytes") << QByteArray("E\x01\x02") << "lang_commError";
        QTest::newRow("garbled 55") << QByteArray("\x55\x00") << "lang_comTryAgain";
        // A first byte that fits no known answer is logged in hex with a space after it, hence the
        // blank at the end of the expected text.
        QTest::newRow("unknown") << QByteArray("\x01") << "lang_receiveUnkown01 ";
    }
    void answers() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, lastLine);
        Bench bench;
        // Set before the command, since the module answers as soon as the event loop runs.
        bench.module.setNextAnswer(answer);
        bench.exchange->writeConfig(QStringLiteral("1"), ParameterArea{});
        QVERIFY(bench.settled());
        // The leading line break makes sure that the expected text is a whole log line and not the
        // tail of a longer one.
        QVERIFY2(bench.log.endsWith(QStringLiteral("\r\n") + lastLine), qPrintable(bench.log));
    }

    void readVersion() {
        Bench bench;
        bench.module.setByteByByte(true);
        bench.exchange->readVersion(QStringLiteral("1"));
        QVERIFY(bench.settled());
        // The text arrives as four separate bytes and must be reported as one version, both
        // through the signal and in the log.
        QCOMPARE(bench.version, QStringLiteral("V413"));
        QVERIFY(
            bench.log.endsWith(QStringLiteral("lang_sendReadCmd VR \r\nlang_comReadVer\r\nV413")));
    }

    void pausesBetweenBytesDoNotEndTheAnswer_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("versionRead");
        QTest::addColumn<QString>("lastLines");
        // The whole answer takes about 4 x 150 = 600 ms, so an exchange that took a short silence
        // for the end would report less than "V412".
        QTest::newRow("version, 150 ms a byte")
            << QByteArray("V412") << true << "lang_comReadVer\r\nV412";
        // Three bytes never complete a version of four, so what has come in is used when the time
        // runs out.
        QTest::newRow("version cut short, taken at the time-out")
            << QByteArray("V41") << true << "lang_comReadVer\r\nV41";
        // NOLINTNEXTLINE(modernize-raw-string-literal): 0x3F is the checksum byte, not a "?"
        QTest::newRow("checksum error") << QByteArray("E\x3F") << false << "lang_sumError3F";
    }
    void pausesBetweenBytesDoNotEndTheAnswer() {
        QFETCH(QByteArray, answer);
        QFETCH(bool, versionRead);
        QFETCH(QString, lastLines);
        if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
            QSKIP("socat is not installed");
        PacedPeer peer;
        QVERIFY(peer.start(answer, 150));
        Bench bench(peer.device);
        // The command must suit the answer: a version text answers readVersion, an E answers a
        // write.
        if (versionRead)
            bench.exchange->readVersion(QStringLiteral("1"));
        else
            bench.exchange->writeConfig(QStringLiteral("1"), ParameterArea{});
        QVERIFY(bench.settled());
        QVERIFY2(bench.log.endsWith(QStringLiteral("\r\n") + lastLines), qPrintable(bench.log));
        if (versionRead)
            QCOMPARE(bench.version, QString::fromLatin1(answer));
    }

    void noModuleTimesOut() {
        Bench bench;
        bench.module.setSilent(true);
        bench.exchange->readConfig(QStringLiteral("1"));
        QVERIFY(bench.settled());
        QVERIFY(bench.log.endsWith(QStringLiteral("\r\nlang_comport_timeout")));
        // The second read uses the same exchange and port, which shows that a time-out leaves both
        // ready for the next command.
        bench.module.setSilent(false);
        bench.exchange->readConfig(QStringLiteral("1"));
        QVERIFY(bench.settled());
        QVERIFY(bench.log.endsWith(QStringLiteral("lang_readfromCOMok")));
    }

    void secondClickWhileOpen() {
        Bench bench;
        bench.module.setSilent(true);
        bench.exchange->readConfig(QStringLiteral("1"));
        // Comes before any event loop has run, so the first command is certain to be still
        // waiting.
        bench.exchange->readConfig(QStringLiteral("1"));
        // The refusal carries the time of day and ends the log, so the pattern accepts any
        // hh:mm:ss and is anchored at the end.
        QVERIFY(
            QRegularExpression(QStringLiteral("\r\nlang_comInuse1lang_comInuse2\\d\\d:\\d\\d:\\d\\d"
                                              "\r\nlang_comDeviceTried$"))
                .match(bench.log)
                .hasMatch());
        QVERIFY(bench.port->isOpen()); // the first command still waits
        // Ends the silent first command here instead of waiting for its time-out.
        bench.exchange->closePort();
    }

    void invalidPort_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("portText");
        QTest::newRow("no such device") << "/dev/no-such-tty%1"
                                        << "2";
        // COM numbers start at 1, so 0 is refused like a device that does not exist.
        QTest::newRow("port number 0") << "/dev/no-such-tty%1"
                                       << "0";
    }
    void invalidPort() {
        QFETCH(QString, pattern);
        QFETCH(QString, portText);
        Bench bench(pattern);
        bench.exchange->readVersion(portText);
        // Checked without settled, because a port that cannot be opened is reported before the
        // call returns.
        QVERIFY(!bench.port->isOpen());
        QVERIFY(bench.log.contains(QStringLiteral("\r\nlang_comInvalid") + portText +
                                   QStringLiteral("lang_comInvalid2")));
    }

    // What the log tells about the device behind the COM number (%dir: the device folder).
    void deviceErrorsSayWhatToDo_data() {
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<QString>("portText");
        QTest::addColumn<int>("langIndex");
        QTest::addColumn<QStringList>("lines");
        // The device number is one below the COM number, so COM3 looks for ttyS2. The %1 in the
        // expected lines is literal text: the log shows the pattern as the user would have to
        // write it.
        QTest::newRow("missing, another present")
            << QStringList{"ttyUSB0"} << "3" << EnglishIndex
            << QStringList{"The serial device %dir/ttyS2 does not exist.",
                           "Serial devices that can be opened: %dir/ttyUSB0",
                           "(now %dir/ttyS%1: COM1 opens %dir/ttyS0); for a USB adapter set "
                           "comdevice=/dev/ttyUSB%1."};
        // With nothing to offer, the log names the usual device patterns instead of a list.
        QTest::newRow("missing, none present")
            << QStringList{} << "1" << EnglishIndex
            << QStringList{
                   "The serial device %dir/ttyS0 does not exist.",
                   "No serial device (/dev/ttyS*, /dev/ttyUSB*, /dev/ttyACM*) can be opened."};
        QTest::newRow("missing, in Chinese")
            << QStringList{"ttyACM0", "ttyS1"} << "1" << ChineseIndex
            << QStringList{"串口设备 %dir/ttyS0 不存在。",
                           "可以打开的串口设备：%dir/ttyACM0, %dir/ttyS1"};
        // The group in the advice is that of the device file itself, so it must match the group
        // given to addDevice below.
        QTest::newRow("no permission")
            << QStringList{"ttyS0"} << "1" << EnglishIndex
            << QStringList{"No permission to open the serial device %dir/ttyS0: the user must be "
                           "in the group that owns it, uucp. Run sudo usermod -aG uucp $USER, then "
                           "log out and in again"};
        QTest::newRow("no permission, in Chinese")
            << QStringList{"ttyS0"} << "1" << ChineseIndex
            << QStringList{"没有权限打开串口设备 %dir/ttyS0：用户必须属于拥有该设备的组 uucp。"
                           "请执行 sudo usermod -aG uucp $USER，然后注销并重新登录"};
    }
    void deviceErrorsSayWhatToDo() {
        QFETCH(QStringList, devices);
        QFETCH(QString, portText);
        QFETCH(int, langIndex);
        QFETCH(QStringList, lines);
        if (::geteuid() != 0)
            QSKIP("device files with a group, and acting as another user, need root");
        DeviceFolder folder;
        for (const QString& device : devices)
            QVERIFY(folder.addDevice(device, "uucp"));
        Bench bench(folder.dir.filePath(QStringLiteral("ttyS%1")));
        // Replaced after the exchange was built, so the test relies on the exchange looking texts
        // up in this very table.
        bench.lang = shippedLang(langIndex);
        {
            // Lives only for the one call that opens the device; the checks and the clean-up after
            // the block run as root again.
            const AsNobody nobody;
            QVERIFY(nobody.active);
            bench.exchange->readVersion(portText);
        }
        QVERIFY(!bench.port->isOpen());
        // Taken by value because the folder, known only at run time, is put in place of %dir. Each
        // line is looked for on its own, so their order is not checked.
        for (QString line : lines) {
            line.replace(QStringLiteral("%dir"), folder.dir.path());
            QVERIFY2(bench.log.contains(line), qPrintable(bench.log));
        }
    }

    void refusedFrameSendsNothing() {
        Bench bench;
        QSignalSpy commands(&bench.module, &sim::SerialModule::commandReceived);
        ParameterArea area;
        // An area without a target port yields no frame, and the exchange has to stop before it
        // opens the device.
        area.targetPort.clear();
        bench.exchange->writeConfig(QStringLiteral("1"), area);
        QVERIFY(!bench.port->isOpen());
        QVERIFY(bench.log.startsWith(QStringLiteral("lang_operat_tip\r\nlang_unkonwn_error")));
        // Gives a wrongly sent command time to reach the module; without the wait the spy would be
        // empty in any case.
        QTest::qWait(50);
        QVERIFY(commands.isEmpty());
    }

    void deviceVanishes() {
        Bench bench;
        bench.module.setSilent(true);
        bench.exchange->readConfig(QStringLiteral("1"));
        bench.module.hangUp();
        QVERIFY(bench.settled());
        // Either ending will do, a time-out or a device error, as long as the exchange does end.
        QVERIFY(bench.log.endsWith(QStringLiteral("lang_comport_timeout")) ||
                bench.log.contains(QStringLiteral("\r\nlang_unkonwn_error")));
    }
};

QTEST_GUILESS_MAIN(TestSerialExchange)
#include "tst_serialexchange.moc"
