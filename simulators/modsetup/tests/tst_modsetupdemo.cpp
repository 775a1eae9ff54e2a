// The demonstration set-up as `modsetup --demo` uses it: the LAN modules answer a search
// and the serial module is COM1 under the given comdevice pattern.
#include "LanExchange.h"
#include "ModsetupDemo.h"
#include "SerialExchange.h"
#include "SerialPort.h"

#include <QSignalSpy>
#include <QTest>

using namespace modsetup;

// Each test builds its own demo before the exchange that uses it, so the network and the serial
// line outlive their user.
class TestModsetupDemo : public QObject {
    Q_OBJECT
private slots:
    void lanModulesAnswer() {
        sim::ModsetupDemo demo;
        QString error;
        QVERIFY2(demo.start(&error), qPrintable(error));
        const LangTable lang;
        LanExchange exchange(demo.pcNetwork(), lang, QString());
        QStringList rows;
        connect(&exchange, &LanExchange::rowListed, this,
                [&rows](const QString& row) { rows << row; });
        exchange.search();
        // Replies arrive through the event loop, so the check keeps running it until three rows
        // are in. The count includes the module outside the PC's subnet, whose row is checked
        // next.
        QTRY_COMPARE(rows.size(), 3);
        QVERIFY(rows.contains(QStringLiteral("10.0.0.9 : 00D01A2B3C03")));
    }

    void serialModuleIsCom1() {
        sim::ModsetupDemo demo;
        QVERIFY(demo.start());
        QVERIFY(!demo.comDevicePattern().isEmpty());
        const LangTable lang;
        const auto port = platform::createSerialPort();
        SerialExchange exchange(*port, lang, demo.comDevicePattern());
        // The spy is attached before the request, so a quick answer is not missed.
        QSignalSpy records(&exchange, &SerialExchange::recordReceived);
        exchange.readConfig(QStringLiteral("1"));
        QVERIFY(records.wait(AnswerTimeoutMs));
    }
};

// The tests need an event loop for sockets and notifiers but no display, so a QCoreApplication is
// enough.
QTEST_GUILESS_MAIN(TestModsetupDemo)
#include "tst_modsetupdemo.moc"
