// The serial exchange against the simulated module on a pseudo-terminal.
#include "SerialExchange.h"
#include "SerialModule.h"
#include "SerialPort.h"
#include "SingleModule.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace modsetup;

namespace {

// The PC side with the module on COM1. With no lang.txt rows every text is its key.
struct Bench {
    sim::SerialModule module{sim::defaultModuleRecord(QStringLiteral("192.168.0.20"))};
    std::unique_ptr<platform::SerialPort> port = platform::createSerialPort();
    LangTable lang;
    std::unique_ptr<SerialExchange> exchange;
    QString log;
    QList<QByteArray> records;
    QString version;

    explicit Bench(const QString& pattern = QString()) {
        if (!module.open())
            qFatal("no pseudo-terminal");
        exchange = std::make_unique<SerialExchange>(
            *port, lang, pattern.isEmpty() ? module.slaveName() : pattern);
        QObject::connect(
            exchange.get(), &SerialExchange::logged, [this](const QString& text, LogMode mode) {
                log = mode == LogMode::Replace ? text : log + QStringLiteral("\r\n") + text;
            });
        QObject::connect(exchange.get(), &SerialExchange::recordReceived,
                         [this](const QByteArray& frame) { records << frame; });
        QObject::connect(exchange.get(), &SerialExchange::versionReceived,
                         [this](const QString& text) { version = text; });
    }

    // Waits for the exchange to end (answer or time-out).
    bool settled() {
        const QDeadlineTimer deadline(AnswerTimeoutMs + 1000);
        while (port->isOpen() && !deadline.hasExpired())
            QTest::qWait(10);
        return !port->isOpen() && !exchange->busy();
    }
};

// A module on a line as slow as a real one: socat on a pseudo-terminal takes the two
// command bytes, then sends the answer one byte at a time with a pause after each.
struct PacedPeer {
    QTemporaryDir dir;
    QProcess socat;
    QString device = dir.filePath(QStringLiteral("tty"));

    bool start(const QByteArray& answer, int pauseMs) {
        QString script = QStringLiteral("head -c 2 >/dev/null\n");
        for (const char byte : answer)
            script += QStringLiteral("printf '\\%1'\nsleep %2\n")
                          .arg(static_cast<quint8>(byte), 3, 8, QLatin1Char('0'))
                          .arg(pauseMs / 1000.0);
        script += QStringLiteral("sleep 10\n");
        // A script file: socat would read the escapes of a command given inline.
        const QString scriptFile = dir.filePath(QStringLiteral("answer.sh"));
        QFile file(scriptFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(script.toLatin1()) < 0)
            return false;
        file.close();
        socat.start(QStringLiteral("socat"), {QStringLiteral("PTY,link=%1,raw,echo=0").arg(device),
                                              QStringLiteral("EXEC:sh %1").arg(scriptFile)});
        const QDeadlineTimer deadline(5000);
        while (!QFileInfo::exists(device) && !deadline.hasExpired())
            QTest::qWait(10);
        return QFileInfo::exists(device);
    }
    ~PacedPeer() {
        socat.kill();
        socat.waitForFinished(1000);
    }
};

} // namespace

class TestSerialExchange : public QObject {
    Q_OBJECT
private slots:
    void portNumbers() {
        QCOMPARE(comNumberOf(QStringLiteral("3")), 3);
        QCOMPARE(comNumberOf(QStringLiteral("12abc")), 12);
        QCOMPARE(comNumberOf(QStringLiteral("x")), 0);
    }

    void readConfiguration_data() {
        QTest::addColumn<int>("place");
        QTest::addColumn<bool>("byteByByte");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("checksum at byte 30")
            << int(sim::SerialModule::ChecksumPlace::Byte30) << false << true;
        QTest::newRow("checksum at byte 31")
            << int(sim::SerialModule::ChecksumPlace::Byte31) << false << true;
        QTest::newRow("both wrong")
            << int(sim::SerialModule::ChecksumPlace::Wrong) << false << false;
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
        QSignalSpy commands(&bench.module, &sim::SerialModule::commandReceived);
        bench.exchange->readConfig(QStringLiteral("1"));
        QVERIFY(bench.port->isOpen());
        QVERIFY(bench.settled());
        QCOMPARE(commands.size(), 1);
        QCOMPARE(commands[0][0].toByteArray(), QByteArray("\x55\xBC"));
        QVERIFY(bench.log.startsWith(QStringLiteral("lang_operat_tip\r\nlang_sendReadCmd 55 BC ")));
        if (accepted) {
            QCOMPARE(bench.records.size(), 1);
            ParameterArea area;
            QVERIFY(showcfg(bench.records[0], true, area));
            QCOMPARE(area.moduleIp, QStringLiteral("192.168.0.20"));
            QVERIFY(bench.log.endsWith(QStringLiteral("lang_readfromCOMok")));
        } else {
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
        QTest::newRow("unknown") << QByteArray("\x01") << "lang_receiveUnkown01 ";
    }
    void answers() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, lastLine);
        Bench bench;
        bench.module.setNextAnswer(answer);
        bench.exchange->writeConfig(QStringLiteral("1"), ParameterArea{});
        QVERIFY(bench.settled());
        QVERIFY2(bench.log.endsWith(QStringLiteral("\r\n") + lastLine), qPrintable(bench.log));
    }

    void readVersion() {
        Bench bench;
        bench.module.setByteByByte(true);
        bench.exchange->readVersion(QStringLiteral("1"));
        QVERIFY(bench.settled());
        QCOMPARE(bench.version, QStringLiteral("V413"));
        QVERIFY(
            bench.log.endsWith(QStringLiteral("lang_sendReadCmd VR \r\nlang_comReadVer\r\nV413")));
    }

    void pausesBetweenBytesDoNotEndTheAnswer_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("versionRead");
        QTest::addColumn<QString>("lastLines");
        QTest::newRow("version, 150 ms a byte")
            << QByteArray("V412") << true << "lang_comReadVer\r\nV412";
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
        bench.module.setSilent(false);
        bench.exchange->readConfig(QStringLiteral("1"));
        QVERIFY(bench.settled());
        QVERIFY(bench.log.endsWith(QStringLiteral("lang_readfromCOMok")));
    }

    void secondClickWhileOpen() {
        Bench bench;
        bench.module.setSilent(true);
        bench.exchange->readConfig(QStringLiteral("1"));
        bench.exchange->readConfig(QStringLiteral("1"));
        QVERIFY(QRegularExpression(
                    QStringLiteral("\r\nlang_comInuse1lang_comInuse2\\d\\d:\\d\\d:\\d\\d$"))
                    .match(bench.log)
                    .hasMatch());
        QVERIFY(bench.port->isOpen()); // the first command still waits
        bench.exchange->closePort();
    }

    void invalidPort_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("portText");
        QTest::newRow("no such device") << "/dev/no-such-tty%1"
                                        << "2";
        QTest::newRow("port number 0") << "/dev/no-such-tty%1"
                                       << "0";
    }
    void invalidPort() {
        QFETCH(QString, pattern);
        QFETCH(QString, portText);
        Bench bench(pattern);
        bench.exchange->readVersion(portText);
        QVERIFY(!bench.port->isOpen());
        QVERIFY(bench.log.contains(QStringLiteral("\r\nlang_comInvalid") + portText +
                                   QStringLiteral("lang_comInvalid2")));
    }

    void refusedFrameSendsNothing() {
        Bench bench;
        QSignalSpy commands(&bench.module, &sim::SerialModule::commandReceived);
        ParameterArea area;
        area.targetPort.clear();
        bench.exchange->writeConfig(QStringLiteral("1"), area);
        QVERIFY(!bench.port->isOpen());
        QVERIFY(bench.log.startsWith(QStringLiteral("lang_operat_tip\r\nlang_unkonwn_error")));
        QTest::qWait(50);
        QVERIFY(commands.isEmpty());
    }

    void deviceVanishes() {
        Bench bench;
        bench.module.setSilent(true);
        bench.exchange->readConfig(QStringLiteral("1"));
        bench.module.hangUp();
        QVERIFY(bench.settled());
        QVERIFY(bench.log.endsWith(QStringLiteral("lang_comport_timeout")) ||
                bench.log.contains(QStringLiteral("\r\nlang_unkonwn_error")));
    }
};

QTEST_GUILESS_MAIN(TestSerialExchange)
#include "tst_serialexchange.moc"
