// The LAN exchange against simulated modules on the virtual LAN.
#include "LanExchange.h"
#include "SingleModule.h"
#include "VirtualLan.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace modsetup;

namespace {

const platform::Ipv4Address PcAddress(QStringLiteral("192.168.0.100"));
constexpr sim::ModuleMac MacA{0x00, 0xD0, 0x1A, 0x2B, 0x3C, 0x4D};
// Differs from MacA in the last byte alone, so a comparison that leaves out that byte would take
// the two modules for one.
constexpr sim::ModuleMac MacB{0x00, 0xD0, 0x1A, 0x2B, 0x3C, 0x4E};

// The PC side: the exchange, and what the window would show. With no lang.txt rows every
// text is its key, which the checks below read.
struct Pc {
    // Members are built in this order and destroyed in reverse. The exchange is given the network,
    // the texts and a path in the temporary directory, so those stand before it.
    platform::VirtualLan lan;
    platform::UdpNetwork& network = lan.addHost(PcAddress);
    LangTable lang;
    QTemporaryDir dir;
    LanExchange exchange{network, lang, dir.filePath(QStringLiteral("log.txt"))};
    QString log;
    QStringList rows;
    QString macs;
    QString version = QStringLiteral("Ver");
    QList<QByteArray> shownFrames;
    QStringList messageBoxes;
    bool searchEnabled = true;

    Pc() {
        QObject::connect(
            &exchange, &LanExchange::logged, [this](const QString& text, LogMode mode) {
                // Append puts CR LF before the new text, so the expected logs below have
                // separators between entries and none at the end.
                log = mode == LogMode::Replace ? text : log + QStringLiteral("\r\n") + text;
            });
        // The list starts with a header row, so the first module is row 1; netSet and
        // recordOfListRow count the same way.
        QObject::connect(&exchange, &LanExchange::listCleared, [this] { rows = {"header"}; });
        QObject::connect(&exchange, &LanExchange::rowListed,
                         [this](const QString& row) { rows << row; });
        QObject::connect(&exchange, &LanExchange::macsCleared, [this] { macs.clear(); });
        QObject::connect(&exchange, &LanExchange::macListed,
                         [this](const QString& line) { macs += line + QStringLiteral("\r\n"); });
        QObject::connect(&exchange, &LanExchange::versionShown,
                         [this](const QString& text) { version = text; });
        QObject::connect(&exchange, &LanExchange::recordToShow,
                         [this](const QByteArray& frame) { shownFrames << frame; });
        QObject::connect(&exchange, &LanExchange::messageBoxRequested,
                         [this](const QString& text) { messageBoxes << text; });
        QObject::connect(&exchange, &LanExchange::searchEnabled,
                         [this](bool on) { searchEnabled = on; });
    }

    // The caller must keep the result, as the module ends with it. Declared after the Pc, it is
    // destroyed before the virtual LAN whose host it uses.
    std::unique_ptr<sim::SingleModule> module(const char* ip, const sim::ModuleMac& mac,
                                              quint8 version = 0x4D) {
        auto m = std::make_unique<sim::SingleModule>(
            lan.addHost(platform::Ipv4Address(QString::fromLatin1(ip))), mac,
            sim::defaultModuleRecord(QString::fromLatin1(ip)), version);
        if (!m->start())
            qFatal("module cannot start");
        return m;
    }

    QByteArray logFile() const {
        QFile file(dir.filePath(QStringLiteral("log.txt")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// Another host that records every datagram reaching port 1500 and can answer from it.
struct Listener {
    std::unique_ptr<platform::UdpSocket> socket;
    QList<QByteArray> received;
    // The handler writes through this, so a Listener has to stay where it was built.
    Listener(platform::UdpNetwork& network) : socket(network.createSocket()) {
        socket->bind(ModulePort);
        QObject::connect(socket.get(), &platform::UdpSocket::received,
                         [this](const platform::Datagram& d) { received << d.data; });
    }
    void answer(const QByteArray& bytes) {
        // Goes out as a broadcast to the port on which the exchange listens, as a module's answer
        // does.
        socket->send(bytes, platform::Ipv4Address(platform::Ipv4Address::Broadcast), ModulePort);
    }
};

QByteArray reply(const sim::ModuleMac& mac, quint8 version, int size = SearchReplySize) {
    QByteArray bytes = toByteArray(mac) + char(version) +
                       toByteArray(sim::defaultModuleRecord(QStringLiteral("192.168.0.9")));
    return bytes.left(size);
}

} // namespace

class TestLanExchange : public QObject {
    Q_OBJECT
private slots:
    void datagrams() {
        // The search request has 40 digits and the reset request 39; they agree in all but the
        // last, so it is the length that tells them apart.
        QCOMPARE(searchRequest(), QByteArray("1234567890123456789012345678901234567890"));
        QCOMPARE(resetRequest(), QByteArray("123456789012345678901234567890123456789"));
        ConfigRecord record{};
        record.fill(0x11);
        // The password fills six bytes, so "5839" is followed by two zero bytes. 6 + 6 + 28 makes
        // 40 bytes.
        QCOMPARE(NetSetDatagram(MacA, QStringLiteral("5839"), record),
                 QByteArray::fromHex("00D01A2B3C4D 3538333900 00") + QByteArray(28, 0x11));
        const QByteArray answer = reply(MacA, 0x4D);
        // 39 bytes: the MAC, the old password, bytes 7 to 26 of the answer, the new password from
        // offset 32 and byte 27 of the answer. The version at offset 6 is left out.
        QCOMPARE(ResetSetDatagram(answer, QStringLiteral("583926"), QStringLiteral("12")),
                 answer.left(6) + "583926" + answer.mid(7, 20) + QByteArray("12\0\0\0\0", 6) +
                     answer.at(27));
        // A 20-byte answer has 13 bytes from offset 7 on. The missing 7, the empty new password's
        // 6 and the last byte are 14 zeros, so the length stays 39.
        QCOMPARE(ResetSetDatagram(answer.left(20), QString(), QString()),
                 answer.left(6) + QByteArray(6, 0) + answer.mid(7, 13) + QByteArray(14, 0));
    }

    void rowsAndLines() {
        QByteArray answer = reply(MacA, 0x4D);
        // Both texts below still begin with 00: the first MAC byte is not taken from the answer.
        answer[0] = char(0x7F);
        QCOMPARE(rowText(platform::Ipv4Address(QStringLiteral("192.168.0.7")), answer),
                 QStringLiteral("192.168.0.7 : 00D01A2B3C4D"));
        QCOMPARE(macLine(answer), QStringLiteral("00-D0-1A-2B-3C-4D"));
        // 0x4D is split into its halves, each written in decimal: 4 and 0xD = 13.
        QCOMPARE(versionText(answer), std::optional<QString>(QStringLiteral("Ver4.13")));
        const auto parsed = parseRowText(QStringLiteral("192.168.0.7 : 00D01A2B3C4D"));
        QVERIFY(parsed);
        QCOMPARE(parsed->ip, QStringLiteral("192.168.0.7"));
        QCOMPARE(parsed->mac, MacA);
        // The header row must not pass for a module.
        QVERIFY(!parseRowText(QStringLiteral("  header")));
    }

    void noModule() {
        Pc pc;
        // search() itself emits this signal with false before it returns. wait() looks for an
        // emission made while it waits, so the one it finds is the end of the reply window.
        QSignalSpy ended(&pc.exchange, &LanExchange::searchEnabled);
        pc.exchange.search();
        QCOMPARE(pc.rows, QStringList{"header"});
        QVERIFY(!pc.searchEnabled);
        QVERIFY(ended.wait(ReplyWindowMs + 1000));
        QVERIFY(pc.searchEnabled);
        QCOMPARE(pc.log,
                 QStringLiteral("lang_search_lan\r\n \r\nlang_didnotSearch\r\nlang_didnotSearch2"));
    }

    void twoModules_data() {
        QTest::addColumn<bool>("autoRead");
        QTest::newRow("automatic reading off") << false;
        QTest::newRow("automatic reading on") << true;
    }
    void twoModules() {
        QFETCH(bool, autoRead);
        Pc pc;
        const auto a = pc.module("192.168.0.7", MacA);
        const auto b = pc.module("10.0.0.8", MacB, 0x23); // another subnet
        pc.exchange.setAutoRead(autoRead);
        pc.exchange.search();
        // The answers come through the event loop, which this macro keeps running until the rows
        // are there or its time is up.
        QTRY_COMPARE(pc.rows.size(), 3);
        QCOMPARE(pc.rows[1], QStringLiteral("192.168.0.7 : 00D01A2B3C4D"));
        QCOMPARE(pc.rows[2], QStringLiteral("10.0.0.8 : 00D01A2B3C4E"));
        QCOMPARE(pc.macs, QStringLiteral("00-D0-1A-2B-3C-4D\r\n00-D0-1A-2B-3C-4E\r\n"));
        QCOMPARE(pc.log, QStringLiteral("\r\nlang_search_result2lang_search_result2"));
        // 0x23 belongs to the second module: the version follows the last answer, unlike the
        // parameter area checked below.
        QCOMPARE(pc.version, QStringLiteral("Ver2.3"));
        QCOMPARE(pc.exchange.recordOfListRow(1), std::optional<ConfigRecord>(a->record()));
        QCOMPARE(pc.exchange.recordOfListRow(2), std::optional<ConfigRecord>(b->record()));
        // Row 0 is the header and has no record.
        QCOMPARE(pc.exchange.recordOfListRow(0), std::nullopt);
        if (autoRead) {
            // The parameter area follows the selected first row, never the last answer.
            QCOMPARE(pc.shownFrames.size(), 2);
            QCOMPARE(pc.shownFrames.last(), frameOfRecord(a->record()));
        } else {
            QVERIFY(pc.shownFrames.isEmpty());
        }
        QVERIFY(pc.exchange.foundAny());
    }

    void shortAnswerIsListedWithoutRecord() {
        Pc pc;
        Listener other(pc.lan.addHost(platform::Ipv4Address(QStringLiteral("192.168.0.9"))));
        pc.exchange.search();
        // 20 bytes hold the MAC, the version and 13 of the 28 record bytes: enough for a row, too
        // little for a record.
        other.answer(reply(MacA, 1, 20));
        QTRY_COMPARE(pc.rows.size(), 2);
        QCOMPARE(pc.rows[1], QStringLiteral("192.168.0.9 : 00D01A2B3C4D"));
        QCOMPARE(pc.macs, QStringLiteral("00-D0-1A-2B-3C-4D\r\n"));
        QCOMPARE(pc.version, QStringLiteral("Ver")); // version byte 1 changes nothing
        QCOMPARE(pc.exchange.recordOfListRow(1), std::nullopt);
        QVERIFY(pc.shownFrames.isEmpty());
    }

    void anyDatagramIsSafe() {
        Pc pc;
        Listener other(pc.lan.addHost(platform::Ipv4Address(QStringLiteral("192.168.0.9"))));
        pc.exchange.search();
        // The fill bytes run from 0xA5 to 0xF4, so none of these datagrams starts with the digits
        // of a request.
        for (int size = 0; size < 80; ++size)
            other.answer(QByteArray(size, char(0xA5 + size)));
        other.answer("123456 an echo of a request");
        // The header and the 80 datagrams, less the six of sizes 0 to 5, which are too short for a
        // MAC: 75 rows. The echo of a request adds none.
        QTRY_COMPARE(pc.rows.size(), 1 + 80 - 6);
    }

    void ownAddressIsIgnored() {
        Pc pc;
        pc.exchange.search();
        auto echo = pc.network.createSocket();
        // Port 0 asks for a free port, as the exchange holds ModulePort on this host. The datagram
        // still carries the PC's own address.
        echo->bind(0);
        echo->send(reply(MacA, 0x4D), platform::Ipv4Address(platform::Ipv4Address::Broadcast),
                   ModulePort);
        // Nothing signals that a datagram was ignored, so a fixed wait gives the event loop time
        // to deliver it.
        QTest::qWait(50);
        QCOMPARE(pc.rows, QStringList{"header"});
    }

    void lanWriteSwallowsTheAnswer() {
        Pc pc;
        const auto a = pc.module("192.168.0.7", MacA);
        Listener other(pc.lan.addHost(platform::Ipv4Address(QStringLiteral("192.168.0.9"))));
        pc.exchange.search();
        QTRY_COMPARE(pc.rows.size(), 2);
        // The write comes after the reply window has ended: the rows found before can still be
        // chosen.
        pc.exchange.endReplyWindow();

        ParameterArea area;
        area.moduleIp = QStringLiteral("192.168.0.77");
        area.deviceId = QStringLiteral("300");
        // The spy has to exist before netSet, or a write delivered at once would be missed.
        QSignalSpy written(a.get(), &sim::SingleModule::written);
        pc.exchange.netSet(1, area, QStringLiteral("583926"));
        QVERIFY(pc.exchange.skipNextReply());
        QVERIFY(written.wait(1000));
        // Compares the whole record, so fields the test did not change are checked too.
        QCOMPARE(toByteArray(a->record()), toByteArray(recordOfFrame(*makecfgbuf(area))));
        QVERIFY(pc.log.contains(QStringLiteral("lang_setupSuccess192.168.0.7lang_setupSuccess2")));
        QVERIFY(pc.log.endsWith(QStringLiteral("lang_newSearchLater")));
        QTRY_VERIFY(!pc.exchange.skipNextReply()); // the module's answer was swallowed
        QCOMPARE(pc.rows.size(), 2);
        // Just one answer is swallowed: with the flag down, the next one is listed again.
        other.answer(reply(MacB, 0x4D));
        QTRY_COMPARE(pc.rows.size(), 3);
    }

    void lanWriteWithWrongPasswordChangesNothing() {
        Pc pc;
        const auto a = pc.module("192.168.0.7", MacA);
        // A copy taken before the write, to compare with afterwards.
        const ConfigRecord before = a->record();
        pc.exchange.search();
        QTRY_COMPARE(pc.rows.size(), 2);
        ParameterArea area;
        area.moduleIp = QStringLiteral("192.168.0.77");
        pc.exchange.netSet(1, area, QStringLiteral("000000"));
        QTest::qWait(50);
        QCOMPARE(a->record(), before);
    }

    void lanWriteRefusals() {
        Pc pc;
        Listener module(pc.lan.addHost(platform::Ipv4Address(QStringLiteral("192.168.0.7"))));
        // No search has been made, so there is no row 1 to write to.
        pc.exchange.netSet(1, ParameterArea{}, QString());
        QCOMPARE(pc.log, QStringLiteral("lang_SearchChooseFirst"));

        pc.exchange.search();
        module.answer(reply(MacA, 0x4D));
        QTRY_COMPARE(pc.rows.size(), 2);
        // The listener has also recorded the search request; clearing the list lets the last check
        // speak of the write alone.
        module.received.clear();
        ParameterArea area;
        // makecfgbuf refuses a negative rate, so the write has to end before anything is sent.
        area.baudRate = QStringLiteral("-1");
        pc.exchange.netSet(1, area, QString());
        QVERIFY(pc.log.contains(QStringLiteral("lang_unkonwn_error")));
        QVERIFY(!pc.log.contains(QStringLiteral("lang_setupSuccess")));
        // Left raised after a refusal, the flag would swallow the next genuine answer.
        QVERIFY(!pc.exchange.skipNextReply());
        QTest::qWait(50);
        QVERIFY(module.received.isEmpty());
    }

    void resetAnswersEachModuleOnce() {
        Pc pc;
        // One module is played by hand so that it can answer twice and too briefly; the other is
        // simulated and carries out the write.
        Listener a(pc.lan.addHost(platform::Ipv4Address(QStringLiteral("192.168.0.7"))));
        const auto b = pc.module("192.168.0.8", MacB);
        QSignalSpy bWritten(b.get(), &sim::SingleModule::written);
        pc.exchange.resetAll(QStringLiteral("583926"), QStringLiteral("111111"));
        QVERIFY(pc.exchange.resetMode());
        QTRY_VERIFY(a.received.size() >= 2); // the reset request, then b's answer
        QCOMPARE(a.received[0], resetRequest());
        const QByteArray answerA = reply(MacA, 0x4D);
        a.answer(answerA);
        a.answer(answerA); // a second answer of the same module is not written back again
        a.answer(reply(MacA, 0x4D, 30));             // nor is a short one
        // Rows count answers, not modules: the header, one answer of b, three of a and the one b
        // gives after its write. The limit of one write per module does not thin out the list.
        QTRY_COMPARE(pc.rows.size(), 1 + 1 + 3 + 1); // b answered again after its write
        QCOMPARE(bWritten.size(), 1);
        QCOMPARE(b->password(), QStringLiteral("111111"));
        const QByteArray expectedA =
            ResetSetDatagram(answerA, QStringLiteral("583926"), QStringLiteral("111111"));
        // Compares the complete datagram, so the reset request and the answers of b, which reach
        // this listener as well, are not counted.
        QTRY_COMPARE(a.received.count(expectedA), 1); // delivered through the event loop
        QTest::qWait(50);
        QCOMPARE(a.received.count(expectedA), 1); // and never a second time
        QCOMPARE(expectedA.mid(6, 6), QByteArray("583926"));
        // Offset 32 is 6 bytes of MAC, 6 of old password and 20 copied from the answer.
        QCOMPARE(expectedA.mid(32, 6), QByteArray("111111"));

        pc.exchange.endReplyWindow();
        QVERIFY(!pc.exchange.resetMode());
        const QList<QByteArray> lines = pc.logFile().split('\n');
        QCOMPARE(lines.size(), 4); // dashes, two modules, the end after the last CR LF
        // Lines end with CR LF, so splitting at LF leaves the CR at the end of each.
        QCOMPARE(lines[0], QByteArray(52, '-') + '\r');
        // Unlike the list, the file has one line for each module, in the order of their first
        // answers. The text after the two blanks is not checked.
        QVERIFY(lines[1].startsWith("192.168.0.8 : 00D01A2B3C4E  "));
        QVERIFY(lines[2].startsWith("192.168.0.7 : 00D01A2B3C4D  "));
        QVERIFY(lines[2].endsWith('\r'));
    }

    void portInUse() {
        Pc pc;
        auto blocker = pc.network.createSocket();
        // The blocker sits on the PC's own host, so the exchange cannot bind the port for either
        // command.
        QVERIFY(blocker->bind(ModulePort));
        pc.exchange.search();
        pc.exchange.resetAll(QString(), QString());
        QCOMPARE(pc.messageBoxes.size(), 2);
        QVERIFY(pc.messageBoxes[0].startsWith(QStringLiteral("lang_searchPortInuse")));
        QVERIFY(pc.messageBoxes[1].startsWith(QStringLiteral("lang_error_10048")));
        // A failed start must leave no trace: no reset mode, no open reply window and a search
        // that can be started again.
        QVERIFY(!pc.exchange.resetMode());
        QVERIFY(!pc.exchange.replyWindowOpen());
        QVERIFY(pc.searchEnabled);

        blocker.reset(); // the port is free again: the next search binds it
        pc.exchange.search();
        QVERIFY(pc.exchange.replyWindowOpen());
    }
};

// Supplies the application object without a GUI; the timers and the queued datagrams of these
// tests need its event loop.
QTEST_GUILESS_MAIN(TestLanExchange)
#include "tst_lanexchange.moc"
