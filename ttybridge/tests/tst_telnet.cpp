// The Telnet reader and writer and the RFC 2217 client session, with the bytes on the wire
// written out in hex.
#include "ComPortSession.h"
#include "Telnet.h"

#include <QRandomGenerator>
#include <QTest>

using namespace ttybridge;
using platform::FlowControl;
using platform::LineSettings;
using platform::Parity;
using platform::StopBits;

namespace {

// Records what the reader hands on, as text a test can compare.
class Recorder : public telnet::Reader::Sink {
public:
    // Pieces are joined, so it does not matter in how many calls the data comes.
    QByteArray received;
    QStringList commands;

    void data(const char* bytes, qsizetype size) override { received.append(bytes, size); }
    // DO for the com port option, bytes fd 2c, is recorded as "253 44".
    void negotiation(quint8 verb, quint8 option) override {
        commands << QStringLiteral("%1 %2").arg(verb).arg(option);
    }
    // The payload comes without the option byte and with doubled 0xFF already made single; it is
    // recorded in hex, as in "sb 44 6607".
    void subnegotiation(quint8 option, const QByteArray& payload) override {
        commands
            << QStringLiteral("sb %1 %2").arg(option).arg(QString::fromLatin1(payload.toHex()));
    }
};

// fromHex skips characters that are not hex digits, so spaces may separate the commands in a text.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

// Every split of input into two reads gives the same as one read.
void feedInEveryTwoPieces(const QByteArray& input, const QByteArray& data,
                          const QStringList& commands) {
    // Runs from 0 to the full size inclusive, so an empty first and an empty second read are
    // covered too. A new reader each time keeps state from one split out of the next; what has to
    // carry over is the state between the two feeds, such as a 0xFF whose second byte is still to
    // come.
    for (qsizetype cut = 0; cut <= input.size(); ++cut) {
        telnet::Reader reader;
        Recorder recorder;
        reader.feed(input.constData(), cut, recorder);
        reader.feed(input.constData() + cut, input.size() - cut, recorder);
        QCOMPARE(recorder.received.toHex(), data.toHex());
        QCOMPARE(recorder.commands, commands);
    }
}

} // namespace

class TelnetTest : public QObject {
    Q_OBJECT
private slots:
    void readerSplitsTheStream_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("commands");
        QTest::newRow("plain data") << hex("0102030d0a00") << hex("0102030d0a00") << QStringList();
        QTest::newRow("doubled 0xFF is one data byte")
            << hex("41ffff42ffff") << hex("41ff42ff") << QStringList();
        QTest::newRow("negotiation between data")
            << hex("41fffd2c42fffb00") << hex("4142") << QStringList{"253 44", "251 0"};
        // f1 and f9 are commands of two bytes: no option byte follows, so the 42 after them is
        // data again.
        QTest::newRow("NOP and go ahead carry nothing")
            << hex("41fff1fff942") << hex("4142") << QStringList();
        // The value 00 00 ff ff 00 on the wire is 00 00 ff 00 once the pair is made single. Only
        // ff f0 ends the block, and 43 is data after it.
        QTest::newRow("com port answer with a doubled 0xFF in its value")
            << hex("fffa2c650000ffff00fff043") << hex("43") << QStringList{"sb 44 650000ff00"};
        // There is no ff f0 here. The payload gathered so far is handed on, and the command that
        // cut it short still counts, in that order.
        QTest::newRow("subnegotiation ended by another command")
            << hex("fffa2c6607fffd03") << QByteArray() << QStringList{"sb 44 6607", "253 3"};
    }
    void readerSplitsTheStream() {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, data);
        QFETCH(QStringList, commands);
        feedInEveryTwoPieces(input, data, commands);
    }

    void nulAfterCrIsDroppedOutsideBinaryMode() {
        telnet::Reader reader;
        reader.setDropNulAfterCr(true);
        Recorder recorder;
        const QByteArray input = hex("410d00420d0a0d");
        // The NUL after the first CR is dropped, while the LF after the second one stays. The
        // input ends in a CR whose NUL comes with the next call, so the reader has to remember the
        // CR between calls.
        reader.feed(input.constData(), input.size(), recorder);
        const QByteArray next = hex("0043");
        reader.feed(next.constData(), next.size(), recorder);
        QCOMPARE(recorder.received.toHex(), hex("410d420d0a0d43").toHex());
    }

    void aLongSubnegotiationIsCutNotGrown() {
        telnet::Reader reader;
        Recorder recorder;
        const QByteArray input = hex("fffa2c64") + QByteArray(100000, 'x') + hex("fff041");
        reader.feed(input.constData(), input.size(), recorder);
        QCOMPARE(recorder.commands.size(), 1);
        // The text is "sb 44 " and two hex digits for each payload byte, so the payload handed on
        // is exactly as long as the limit. The A after the block shows that the reader went on
        // looking for the end while it discarded the surplus.
        QCOMPARE(recorder.commands[0].size(), qsizetype(QStringLiteral("sb 44 ").size() +
                                                        2 * telnet::Reader::LongestSubnegotiation));
        QCOMPARE(recorder.received, QByteArray("A"));
    }

    void writtenDataReadsBackExact_data() {
        QTest::addColumn<bool>("crNul");
        QTest::newRow("binary") << false;
        QTest::newRow("CR NUL") << true;
    }
    void writtenDataReadsBackExact() {
        QFETCH(bool, crNul);
        QByteArray bytes(20000, Qt::Uninitialized);
        QRandomGenerator(crNul ? 3 : 4)
            .fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        // Cases that random bytes may miss: 0xFF twice in a row, CR twice, a CR followed by a real
        // NUL further on, and a CR at the very end.
        bytes += hex("ffff0d0d00ff0d");
        QByteArray wire;
        telnet::appendData(wire, bytes.constData(), bytes.size(), crNul);
        // Each 0xFF costs one extra byte, and with CR NUL each CR as well. The seven bytes added
        // above hold three of each, so they take 10 bytes on the wire, or 13.
        QCOMPARE(wire.size(),
                 bytes.size() + bytes.count(char(0xFF)) + (crNul ? bytes.count('\r') : 0));
        telnet::Reader reader;
        reader.setDropNulAfterCr(crNul);
        Recorder recorder;
        reader.feed(wire.constData(), wire.size(), recorder);
        QVERIFY(recorder.received == bytes);
        QVERIFY(recorder.commands.isEmpty());
    }

    // How much of a chunk a part of its encoded form holds whole: a byte whose escape was
    // cut counts as not sent.
    void bytesCoveredByAPartOfTheWire_data() {
        // The chunk 41 ff 42 is 41 ff ff 42 on the wire. After two of those bytes only 41 is
        // whole; the third completes the 0xFF.
        QTest::addColumn<int>("encoded");
        QTest::addColumn<int>("covered");
        QTest::newRow("nothing") << 0 << 0;
        QTest::newRow("before the escape") << 1 << 1;
        QTest::newRow("half the escape") << 2 << 1;
        QTest::newRow("the whole escape") << 3 << 2;
        QTest::newRow("everything") << 4 << 3;
    }
    void bytesCoveredByAPartOfTheWire() {
        QFETCH(int, encoded);
        QTEST(int(telnet::bytesCovered(hex("41ff42"), encoded, false)), "covered");
    }

    void setCommandsOnTheWire_data() {
        QTest::addColumn<LineSettings>("settings");
        QTest::addColumn<QByteArray>("wire");
        LineSettings usual;
        usual.baud = 57600;
        usual.dataBits = 7;
        usual.parity = Parity::Even;
        // 57600 is 0xE100, sent as four bytes with the highest first. Then come 7 data bits, 3 for
        // even parity, and 1 each for one stop bit and no flow control, which were left at their
        // defaults.
        QTest::newRow("57600 7E1") << usual
                                   << hex("fffa2c010000e100fff0 fffa2c0207fff0 fffa2c0303fff0 "
                                          "fffa2c0401fff0 fffa2c0501fff0");
        LineSettings odd;
        odd.baud = 0xFF00; // a 0xFF inside the value is doubled as well
        odd.stopBits = StopBits::OneAndHalf;
        odd.parity = Parity::Space;
        odd.flow = FlowControl::Hardware;
        QTest::newRow("0xFF in the baud rate")
            << odd
            << hex("fffa2c010000ffff00fff0 fffa2c0208fff0 fffa2c0305fff0 fffa2c0403fff0 "
                   "fffa2c0503fff0");
    }
    void setCommandsOnTheWire() {
        QFETCH(LineSettings, settings);
        QFETCH(QByteArray, wire);
        ComPortSession session(QStringLiteral("t"));
        QCOMPARE(session.setCommands(settings).toHex(' '), wire.toHex(' '));
    }

    // In RFC 2217 a value of zero asks for the current setting instead of changing it; for the
    // baud rate that is four zero bytes.
    void requestAsksForEveryValue() {
        ComPortSession session(QStringLiteral("t"));
        QCOMPARE(
            session.requestCommands().toHex(' '),
            hex("fffa2c0100000000fff0 fffa2c0200fff0 fffa2c0300fff0 fffa2c0400fff0 fffa2c0500fff0")
                .toHex(' '));
    }

    // What ser2net says on a new connection, and what the client answers: nothing to what
    // answers its own offers, a refusal of echo.
    void negotiationWithAServer_data() {
        QTest::addColumn<QByteArray>("fromServer");
        QTest::addColumn<QByteArray>("answer");
        // The server agrees to the client's five offers, which needs no answer, and offers to
        // echo, which is refused with DONT 1. Its own DONT 1 concerns something the client never
        // offered.
        QTest::newRow("ser2net's opening")
            << hex("fffb03fffd03fffb01fffe01fffd00fffb00fffd2c") << hex("fffe01");
        QTest::newRow("an option nobody asked for") << hex("fffd18fffb1f") << hex("fffc18fffe1f");
        // Answering a refusal of something already off could set both sides answering each other
        // without end.
        QTest::newRow("refusals of what was never on are not answered")
            << hex("fffc05fffe06") << QByteArray();
        QTest::newRow("repeated offers get no second answer")
            << hex("fffd00fffd00fffb00fffb00") << QByteArray();
        // The first command accepts the client's request and the second withdraws it. That changes
        // the state, so it is acknowledged once with DONT 0.
        QTest::newRow("the server takes back binary") << hex("fffb00fffc00") << hex("fffe00");
        // 0x74 is the letter t, the text given to the session's constructor below.
        QTest::newRow("a signature request") << hex("fffa2c64fff0") << hex("fffa2c0074fff0");
    }
    void negotiationWithAServer() {
        QFETCH(QByteArray, fromServer);
        QFETCH(QByteArray, answer);
        ComPortSession session(QStringLiteral("t"));
        // The greeting comes first because the rows treat the server's DO and WILL as answers to
        // these five offers.
        QCOMPARE(session.greeting().toHex(' '),
                 hex("fffb2c fffb00 fffb03 fffd00 fffd03").toHex(' '));
        QByteArray toDevice;
        QByteArray toServer;
        session.receive(fromServer.constData(), fromServer.size(), toDevice, toServer);
        QCOMPARE(toServer.toHex(' '), answer.toHex(' '));
        QVERIFY(toDevice.isEmpty());
    }

    void answersToAllFiveMakeOneEvent() {
        ComPortSession session(QStringLiteral("t"));
        session.greeting();
        LineSettings asked;
        asked.baud = 57600;
        session.setCommands(asked);
        QByteArray toDevice;
        QByteArray toServer;
        // A server's answer carries the client's command number plus 100: 0x65 is 101, the answer
        // to command 1. 0x6b reports the modem lines and is no answer to a setting, so only three
        // of the five are in after this block.
        const QByteArray first =
            hex("fffa2c650000e100fff0 fffa2c6607fff0 fffa2c6b30fff0 fffa2c6703fff0");
        session.receive(first.constData(), first.size(), toDevice, toServer);
        QVERIFY(session.takeEvents().empty());
        const QByteArray rest = hex("fffa2c6802fff0 fffa2c6902fff0 41");
        session.receive(rest.constData(), rest.size(), toDevice, toServer);
        const auto events = session.takeEvents();
        QCOMPARE(events.size(), size_t(1));
        QCOMPARE(int(events[0].kind), int(SessionEvent::Kind::SettingsAnswered));
        // The answers differ from what was asked in all but the baud rate, so the event must carry
        // the server's values and not the requested ones.
        LineSettings server;
        server.baud = 57600;
        server.dataBits = 7;
        server.parity = Parity::Even;
        server.stopBits = StopBits::Two;
        server.flow = FlowControl::XonXoff;
        QVERIFY(events[0].settings == server);
        QCOMPARE(toDevice, QByteArray("A"));
    }

    void serverFlowControlAndRefusals() {
        ComPortSession session(QStringLiteral("t"));
        session.greeting();
        QByteArray toDevice;
        QByteArray toServer;
        const QByteArray suspend = hex("fffa2c6cfff0");
        session.receive(suspend.constData(), suspend.size(), toDevice, toServer);
        QVERIFY(session.sendingSuspended());
        // Resumes sending, then refuses the com port option and binary mode. Without binary mode a
        // CR has to be followed by a NUL, which sendsCrNul() reports.
        const QByteArray resume = hex("fffa2c6dfff0 fffe2c fffe00");
        session.receive(resume.constData(), resume.size(), toDevice, toServer);
        QVERIFY(!session.sendingSuspended());
        QVERIFY(session.sendsCrNul());
        const auto events = session.takeEvents();
        // Only the refused com port option makes an event; the pause, its end and the loss of
        // binary mode are read from the session's state.
        QCOMPARE(events.size(), size_t(1));
        QCOMPARE(int(events[0].kind), int(SessionEvent::Kind::ComPortRefused));
        QVERIFY(toServer.isEmpty()); // refusals of our own offers need no answer
    }
};

QTEST_GUILESS_MAIN(TelnetTest)
#include "tst_telnet.moc"
