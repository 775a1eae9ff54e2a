// The slot table, the display boxes and the server's lines, without sockets or widgets.
#include "HexText.h"
#include "ReceiveRecord.h"
#include "RelayPolicy.h"
#include "ServerTexts.h"
#include "SlotTable.h"
#include "TextBox.h"
#include "WindowPlacement.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

using namespace tcptool;

// Checks the parts of the program that need neither sockets nor widgets, by feeding them values
// and comparing what comes back. Time is passed in as tick counts, milliseconds or fixed dates, so
// no test here waits for a clock. Most tests build their own objects, and tests with files work in
// a temporary folder. Two things are shared by the whole process: the language and the file fault.
// Tests that change either put it back before they end, because later tests compare Chinese texts
// and write real files. A slot whose name ends in _data supplies the rows for the slot of the same
// name.
class CoreTest : public QObject {
    Q_OBJECT
private slots:
    // The texts compared below are the Chinese ones the window has always shown.
    void initTestCase() { setLanguage(Language::Chinese); }

    // highestIndex() is an index and not a count: 1 means that slots 0 and 1 exist, although
    // nobody uses them yet.
    void startsWithTwoFreeSlots() {
        const SlotTable table;
        QCOMPARE(table.highestIndex(), 1);
        QVERIFY(table.isFree(0) && table.isFree(1));
        QCOMPARE(table.inUseCount(), 0);
    }

    void growsOneSlotAtATimeToSixteen() {
        SlotTable table;
        for (int expected = 0; expected < SlotTable::MaxSlots; ++expected) {
            QCOMPARE(table.FindFreeSocket(), std::optional<int>(expected));
            table.occupy(expected);
            // The table begins with two slots, so the highest index stays 1 for the first two
            // clients and then follows the slot number: 2 for the third client, up to 15 for the
            // sixteenth.
            QCOMPARE(table.highestIndex(), std::max(1, expected));
        }
        // With all sixteen in use there is no free slot to report, and asking for one must not
        // grow the table past index 15.
        QCOMPARE(table.FindFreeSocket(), std::nullopt);
        QCOMPARE(table.highestIndex(), 15);
    }

    // Fills the table first, so that it cannot grow and a free slot can only be a released one.
    void reusesLowestFreeSlotOnceFull() {
        SlotTable table;
        for (int slot = 0; slot < SlotTable::MaxSlots; ++slot)
            table.occupy(*table.FindFreeSocket());
        QVERIFY(table.release(9));
        QVERIFY(table.release(4));
        // Slot 9 was released before slot 4, yet 4 comes back: the lowest number counts, not the
        // order of release.
        QCOMPARE(table.FindFreeSocket(), std::optional<int>(4));
        table.occupy(4);
        QCOMPARE(table.FindFreeSocket(), std::optional<int>(9));
        // Neither releasing nor reusing a slot changes the size of the table.
        QCOMPARE(table.highestIndex(), 15);
    }

    // release() tells whether the slot was in use. The second call for slot 1 and the call for
    // slot 0, which was never occupied, both return false, so a caller can use the result to
    // handle a close just once.
    void releasesOnce() {
        SlotTable table;
        table.occupy(1);
        QVERIFY(table.release(1));
        QVERIFY(!table.release(1));
        QVERIFY(!table.release(0));
    }

    // tick() adds one to the idle count of each occupied slot and returns the slots whose time is
    // up. Slot 0 is left alone and slot 1 is reset on the way, which shows that each slot has a
    // count of its own.
    void dropsAtTheSixtyFirstTick() {
        SlotTable table;
        table.occupy(0);
        table.occupy(1);
        for (int tick = 1; tick <= 60; ++tick) {
            // The reset comes before the tick of the same round, so tick 30 already counts again
            // for slot 1.
            if (tick == 30)
                table.resetIdle(1);
            QVERIFY(table.tick().isEmpty());
        }
        // A count of 60 is still allowed; the next tick makes it 61 and returns the slot.
        QCOMPARE(table.idleTicks(0), 60);
        QCOMPARE(table.tick(), QList<int>{0});
        // Slot 1 was reset just before tick 30. Ticks 30 to 60 make 31, and the tick that dropped
        // slot 0 makes 32.
        QCOMPARE(table.idleTicks(1), 32);
    }

    // A hundred ticks are well past the sixty an occupied slot may stay idle, so a free slot that
    // counted would show up in the returned list. A new client therefore does not inherit idle
    // time from the period before it came.
    void freeSlotsDoNotCountIdle() {
        SlotTable table;
        for (int tick = 0; tick < 100; ++tick)
            QVERIFY(table.tick().isEmpty());
        QCOMPARE(table.idleTicks(0), 0);
    }

    // The start text ends with a line break and appendLine() puts another before the new line,
    // which gives the blank line under the title. text() keeps CR LF, while displayText() has LF
    // alone.
    void boxAddsLinesAtTheBottom() {
        TextBox box(text::LogStart());
        box.appendLine(QStringLiteral("7连接请求"));
        box.appendLine(QStringLiteral("0接受请求"));
        QCOMPARE(box.text(), QStringLiteral("日志区\r\n\r\n7连接请求\r\n0接受请求"));
        QCOMPARE(box.displayText(), QStringLiteral("日志区\n\n7连接请求\n0接受请求"));
    }

    // The box is not trimmed line by line: a line that would take it past 1000 characters replaces
    // everything before it.
    void boxPassingTheLimitKeepsTheNewestLine() {
        TextBox box(QString(990, u'a'));
        box.appendLine(QString(8, u'b'));
        // 990 characters, 2 for CR LF and 8 new ones make exactly 1000, which still fits.
        QCOMPARE(box.text().size(), 1000);
        box.appendLine(QStringLiteral("newest"));
        // 1000 + 2 + 6 would be 1008, so only the new line is left.
        QCOMPARE(box.text(), QStringLiteral("newest"));
        const QString longLine(1500, u'c');
        box.appendLine(longLine);
        // A line that is over the limit by itself is kept whole, not cut; the next line then
        // replaces it.
        QCOMPARE(box.text(), longLine);
        box.appendLine(QStringLiteral("next"));
        QCOMPARE(box.text(), QStringLiteral("next"));
    }

    // Uses the form of appendLine() that takes a label and raw bytes. 5000 bytes exceed the limit,
    // so the arrival stands alone in the box, and whatever comes next replaces it, whether that is
    // another arrival or a plain line.
    void boxTakesLargeArrivalsAsTheirOwnLine() {
        TextBox box(text::ReceiveStart());
        box.appendLine(QStringLiteral("0: a: 1: "), "small");
        const QByteArray large(5000, 'x');
        box.appendLine(QStringLiteral("1: b: 2: "), large);
        QCOMPARE(box.text(), QStringLiteral("1: b: 2: ") + QString(5000, u'x'));
        box.appendLine(QStringLiteral("2: c: 3: "), "next");
        QCOMPARE(box.text(), QStringLiteral("2: c: 3: next"));
        box.appendLine(QStringLiteral("3: d: 4: "), large);
        box.appendLine(QStringLiteral("log line"));
        QCOMPARE(box.text(), QStringLiteral("log line"));
    }

    // The box holds on to the full text but shortens what it shows, so that a widget is not handed
    // a line of a quarter of a million characters.
    void largeArrivalIsShownShortened() {
        TextBox box(text::ReceiveStart());
        const QByteArray large(qsizetype{256} * 1024, 'x');
        box.appendLine(QStringLiteral("1: b: 2: "), large);
        // The label "1: b: 2: " has 9 characters and each byte 'x' becomes one, so nothing has
        // been dropped from the text itself.
        QCOMPARE(box.text().size(), 9 + large.size());
        const QString shown = box.displayText();
        // The label does not count towards ShownLineLimit, and the size at the end is that of the
        // whole arrival: 256 * 1024 = 262144 bytes.
        QCOMPARE(shown, QStringLiteral("1: b: 2: ") + QString(TextBox::ShownLineLimit, u'x') +
                            QStringLiteral(" … (262144 B)"));
    }

    // These strings are compared in full because other tests and the log rely on their exact form,
    // such as "3close" without a space.
    void lines() {
        QCOMPARE(requestLogLine(12), QStringLiteral("12连接请求"));
        QCOMPARE(acceptLogLine(3), QStringLiteral("3接受请求"));
        QCOMPARE(closeLogLine(3), QStringLiteral("3close"));
        QCOMPARE(clientListLine(QStringLiteral("192.168.0.7"), 50123),
                 QStringLiteral("192.168.0.7 : 50123"));
        QCOMPARE(receivedLine(2, QStringLiteral("192.168.0.7"), 50123, "abc"),
                 QStringLiteral("2: 192.168.0.7: 50123: abc"));
    }

    // The rows sit on the borders between formats: 1023 is the last count in plain bytes, 12800 /
    // 1024 = 12.5 has a tenth, and 640 MiB is past the hundred from which no tenth is shown.
    void shortByteCounts_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << qint64(0) << "0 B";
        QTest::newRow("last whole bytes") << qint64(1023) << "1023 B";
        QTest::newRow("one KiB") << qint64(1024) << "1.0 KiB";
        QTest::newRow("tenths below a hundred") << qint64(12800) << "12.5 KiB";
        QTest::newRow("whole from a hundred") << qint64(640) * 1024 * 1024 << "640 MiB";
        // The largest qint64 is one less than 2 to the power 63, which rounds to 8.0 EiB. The row
        // catches a calculation that overflows or runs out of units.
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "8.0 EiB";
    }

    void shortByteCounts() {
        QFETCH(qint64, bytes);
        QFETCH(QString, shown);
        QCOMPARE(shortByteCount(bytes), shown);
    }

    // The English log lines read as sentences that name the request or the client.
    void englishLogLines() {
        // The language belongs to the whole process, so it has to be Chinese again at the end of
        // the test.
        setLanguage(Language::English);
        QCOMPARE(requestLogLine(12), QStringLiteral("connection request 12"));
        QCOMPARE(acceptLogLine(3), QStringLiteral("client 3 accepted"));
        QCOMPARE(closeLogLine(3), QStringLiteral("client 3 closed"));
        setLanguage(Language::Chinese);
    }

    // The short line turns 2048 into 2.0 KiB, while the long text keeps the exact number. Both are
    // built when called, so they follow a language switch at once.
    void countersComeInBothLanguages() {
        QCOMPARE(clientCountersLine(19, 2048), QStringLiteral("收 19 B / 发 2.0 KiB"));
        QCOMPARE(clientCountersInBytes(19, 2048), QStringLiteral("已收 19 字节，已发 2048 字节"));
        setLanguage(Language::English);
        QCOMPARE(clientCountersLine(19, 2048), QStringLiteral("in 19 B / out 2.0 KiB"));
        QCOMPARE(clientCountersInBytes(19, 2048),
                 QStringLiteral("received 19 bytes, sent 2048 bytes"));
        setLanguage(Language::Chinese);
    }

    void undecodableBytesShowAsReplacements() {
        // The length is given because the zero byte would otherwise end the string after "a". 0xFF
        // cannot occur in UTF-8, so it becomes one replacement character, and four bytes give four
        // characters.
        const QString shown = decodeForDisplay(QByteArray("a\0b\xff", 4));
        QCOMPARE(shown.size(), 4);
        QCOMPARE(shown.at(1), QChar(0));
        QCOMPARE(shown.at(3), QChar::ReplacementCharacter);
    }

    // In all rows slots 0, 2 and 3 are connected and slot 1 is not. The sender never appears among
    // its own targets, and neither does the empty slot.
    void relayGoesToEveryOtherConnectedSlot_data() {
        QTest::addColumn<int>("sender");
        QTest::addColumn<bool>("relayOn");
        QTest::addColumn<QList<int>>("targets");
        QTest::newRow("from 0") << 0 << true << QList<int>{2, 3};
        QTest::newRow("from 2") << 2 << true << QList<int>{0, 3};
        QTest::newRow("relay off") << 0 << false << QList<int>{};
    }

    void relayGoesToEveryOtherConnectedSlot() {
        QFETCH(int, sender);
        QFETCH(bool, relayOn);
        QFETCH(QList<int>, targets);
        // The position in the vector is the slot number and the first member tells whether the
        // slot is connected, so slot 1 must stay in the list as an unconnected entry.
        const std::vector<RelayPolicy::Queue> queues{{true}, {false}, {true}, {true}};
        QCOMPARE(RelayPolicy::targets(sender, queues, relayOn), targets);
    }

    // Queue lengths over time and whether reading is off after each: off above the high
    // mark, on again only at or below the low mark.
    void readingPausesBetweenTheMarks_data() {
        QTest::addColumn<QList<qint64>>("longest");
        QTest::addColumn<QList<bool>>("paused");
        QTest::newRow("stays under")
            << QList<qint64>{0, 100, 100} << QList<bool>{false, false, false};
        // Exactly 100 does not pause yet; reading stops only above the mark.
        QTest::newRow("at the high mark") << QList<qint64>{100, 50} << QList<bool>{false, false};
        // 101 pauses. 50 and 11 lie between the marks and leave it paused, 10 resumes, the second
        // 50 leaves it running, and 101 pauses again. The same length of 50 thus gives different
        // answers, depending on what came before.
        QTest::newRow("over and back") << QList<qint64>{101, 50, 11, 10, 50, 101}
                                       << QList<bool>{true, true, true, false, false, true};
    }

    void readingPausesBetweenTheMarks() {
        QFETCH(QList<qint64>, longest);
        QFETCH(QList<bool>, paused);
        // High mark 100, low mark 10 and a stall time of 1000 ms. One policy serves all steps of a
        // row, since its answer depends on the state the earlier steps left.
        RelayPolicy policy({100, 10, 1000});
        for (int step = 0; step < longest.size(); ++step) {
            // Slot 0 stays at 5, below the low mark, so the answer has to come from the longest
            // queue and not from the first one.
            const std::vector<RelayPolicy::Queue> queues{{true, 5, 0}, {true, longest[step], 0}};
            QCOMPARE(policy.pauseReading(queues), paused[step]);
            QCOMPARE(policy.readingPaused(), paused[step]);
        }
    }

    // A client stalls when bytes are waiting for it and its taken count has not moved for the
    // whole stall time. The test passes the time in itself, and the first call at 0 starts the
    // watch.
    void onlyAClientThatTakesNothingStalls() {
        RelayPolicy policy({100, 10, 1000});
        // Slot 0 takes a little now and then, slot 1 nothing, slot 2 has nothing waiting.
        std::vector<RelayPolicy::Queue> queues{{true, 50, 0}, {true, 50, 0}, {true, 0, 0}};
        QVERIFY(policy.stalled(queues, 0).isEmpty());
        for (qint64 now = 100; now < 1000; now += 100) {
            // One byte in 100 ms is enough: any change of the taken count restarts the time for
            // slot 0.
            queues[0].taken += 1;
            QVERIFY(policy.stalled(queues, now).isEmpty());
        }
        queues[0].taken += 1;
        // Slot 1 has taken nothing from 0 to 1000, and reaching the limit exactly already counts.
        // Slot 2 is left out because it has nothing to take.
        QCOMPARE(policy.stalled(queues, 1000), QList<int>{1});
        queues[0].queued = 0;
        // A new connection in the stalled slot starts its own watch.
        policy.forget(1);
        // After forget() the watch begins with this call at 1100, so 2099 is 999 ms and still
        // allowed, while 2100 makes the full 1000.
        QVERIFY(policy.stalled(queues, 1100).isEmpty());
        QVERIFY(policy.stalled(queues, 2099).isEmpty());
        QCOMPARE(policy.stalled(queues, 2100), QList<int>{1});
        // An emptied queue ends the watch as well.
        queues[1].queued = 0;
        QVERIFY(policy.stalled(queues, 2200).isEmpty());
        queues[1].queued = 50;
        // The queue was seen empty at 2200, so the time counts from this call at 3000 and runs out
        // at 4000, not from the earlier watch.
        QVERIFY(policy.stalled(queues, 3000).isEmpty());
        QCOMPARE(policy.stalled(queues, 4000), QList<int>{1});
    }

    void defaultStallTimeIsThirtySeconds() {
        QCOMPARE(RelayPolicy().limits().stallTimeoutMs, 30000);
        // With the low mark at or above the high one there would be no band between them, and
        // reading would switch on and off with every small change.
        QVERIFY(RelayPolicy::Limits::LowWater < RelayPolicy::Limits::HighWater);
    }

    // badPosition counts characters from 1, and 0 means that the text was fine. When it is not 0,
    // the bytes are empty, so a partly read text is never handed on.
    void hexParse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("badPosition");
        QTest::newRow("spaced") << "48 65 6C 6c 6F" << QByteArray("Hello") << 0;
        QTest::newRow("packed") << "48656C" << QByteArray("Hel") << 0;
        // Any white space around the bytes is accepted, here blanks and a tab. The expected bytes
        // need their length because the first of them is zero.
        QTest::newRow("spaces around") << "  00\tFF  " << QByteArray("\x00\xff", 2) << 0;
        QTest::newRow("empty") << "" << QByteArray() << 0;
        QTest::newRow("bad letter") << "48 6G" << QByteArray() << 5;
        // Blanks may stand between bytes but not between the two digits of one; position 2 is the
        // blank itself.
        QTest::newRow("space inside a byte") << "4 8" << QByteArray() << 2;
        // The text has four characters and the position is 5, one past the end, where the missing
        // digit would stand.
        QTest::newRow("half a byte") << "48 6" << QByteArray() << 5;
        QTest::newRow("prefix") << "0x48" << QByteArray() << 2;
    }

    void hexParse() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(int, badPosition);
        const HexParse parsed = parseHex(text);
        QCOMPARE(parsed.badPosition, badPosition);
        QCOMPARE(parsed.bytes, bytes);
    }

    // Covers all 256 values in both directions: the view is compared with one built here, and its
    // hex part is then parsed back into the same bytes.
    void hexViewOfEveryByte() {
        QByteArray all(256, Qt::Uninitialized);
        QString hex, shown;
        for (int byte = 0; byte < 256; ++byte) {
            all[byte] = static_cast<char>(byte);
            hex += QStringLiteral("%1 ").arg(byte, 2, 16, QChar(u'0')).toUpper();
            // Only 32 to 126 are shown as themselves; control characters, 127 and everything from
            // 128 up appear as a dot.
            shown += byte >= 32 && byte < 127 ? QChar(byte) : QChar(u'.');
        }
        QCOMPARE(hexView(all), hex.chopped(1) + QStringLiteral("  ") + shown);
        // Each byte takes two digits and a blank, except the last one without a blank: 256 * 3 - 1
        // = 767 characters. The text column after them is not hex and must be cut off before
        // parsing.
        QCOMPARE(parseHex(hexView(all).left(256 * 3 - 1)).bytes, all);
    }

    void badHexMessageNamesTheCharacter() {
        QVERIFY(
            badHexMessage(QStringLiteral("48 6G"), 5).contains(QStringLiteral("第 5 个字符“G”")));
        setLanguage(Language::English);
        QVERIFY(
            badHexMessage(QStringLiteral("48 6G"), 5).contains(QStringLiteral("character 5, “G”")));
        // Position 5 lies past the end of "48 6", so there is no character to name and the message
        // speaks of half a byte instead.
        QVERIFY(badHexMessage(QStringLiteral("48 6"), 5).contains(QStringLiteral("half a byte")));
        setLanguage(Language::Chinese);
    }

    // The messages are compared by the part that matters for each case, since the rest may be
    // reworded. The holder column is the program that has the port, or empty if it could not be
    // found.
    void listenFailures_data() {
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QString>("chinese");
        QTest::addColumn<QString>("english");
        QTest::newRow("privileged") << 80 << EACCES << ""
                                    << "1024 或以上"
                                    << "from 1024 up";
        QTest::newRow("in use, holder known") << 8899 << EADDRINUSE << "ncat (412)"
                                              << "程序 ncat (412) 占用"
                                              << "the program ncat (412)";
        QTest::newRow("in use, holder unknown") << 8899 << EADDRINUSE << ""
                                                << "另一个 tcptool"
                                                << "another tcptool";
    }

    void listenFailures() {
        QFETCH(int, port);
        QFETCH(int, error);
        QFETCH(QString, holder);
        QFETCH(QString, chinese);
        QFETCH(QString, english);
        // Builds the message anew on each call, so the same lambda gives the Chinese text first
        // and the English one after the switch.
        const auto message = [&] {
            return listenFailedMessage(static_cast<quint16>(port), error, holder);
        };
        QVERIFY2(message().contains(chinese), qPrintable(message()));
        QVERIFY(message().contains(QString::number(port)));
        setLanguage(Language::English);
        QVERIFY2(message().contains(english), qPrintable(message()));
        setLanguage(Language::Chinese);
    }

    // The language alone decides, not the country, and every other locale here, the C locale
    // included, gets English.
    void languageFollowsTheLocale() {
        QCOMPARE(languageOf(QLocale(QLocale::Chinese, QLocale::China)), Language::Chinese);
        QCOMPARE(languageOf(QLocale(QLocale::Chinese, QLocale::Taiwan)), Language::Chinese);
        QCOMPARE(languageOf(QLocale(QLocale::German)), Language::English);
        QCOMPARE(languageOf(QLocale::c()), Language::English);
    }

    // Follows one record through its states: it keeps blocks, becomes full, refuses, is saved, is
    // cleared and keeps blocks again.
    void recordKeepsBlocksUpToItsLimit() {
        const QDateTime time(QDate(2026, 12, 20), QTime(15, 59, 29, 123));
        ReceiveRecord record(100);
        QCOMPARE(record.add(time, QStringLiteral("0: a: 1: "), "abc"), ReceiveRecord::Added::Kept);
        const QByteArray first = readableRecord(time, QStringLiteral("0: a: 1: "), "abc");
        QCOMPARE(first, QByteArray("[2026-12-20 15:59:29.123] 0: a: 1: 3 B\r\nabc\r\n"));
        // The block of 100 bytes does not fit beside the first one and is left out entirely.
        // BecameFull is returned only this once, so a caller can report it a single time.
        QCOMPARE(record.add(time, {}, QByteArray(100, 'x')), ReceiveRecord::Added::BecameFull);
        // This block takes 34 bytes with its header and would fit beside the 45 of the first, yet
        // it is refused: once full, the record takes nothing until clear(). What is saved is thus
        // an unbroken beginning.
        QCOMPARE(record.add(time, {}, "y"), ReceiveRecord::Added::Full);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("saved"));
        QVERIFY(record.saveTo(path, nullptr));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), first);
        record.clear();
        QCOMPARE(record.add(time, {}, "z"), ReceiveRecord::Added::Kept);
        QString reason;
        // The parent folders do not exist, so the save fails and the reason is filled in. The
        // earlier call shows that the reason may also be a null pointer.
        QVERIFY(!record.saveTo(folder.filePath(QStringLiteral("no/such/folder")), &reason));
        QVERIFY(!reason.isEmpty());
    }

    // A save on a full or failing disk leaves the file it would replace as it was, no
    // temporary file beside it, and says why.
    void saveOnAFailingDiskKeepsTheOldFile_data() {
        // The step says where the fault strikes. The Sync row matters because there the writing
        // itself succeeds and the error appears only at the flush, when the data may still not be
        // on the disk.
        QTest::addColumn<int>("errorNumber");
        QTest::addColumn<platform::FaultStep>("step");
        QTest::newRow("disk full while writing") << ENOSPC << platform::FaultStep::Write;
        QTest::newRow("quota reached while writing") << EDQUOT << platform::FaultStep::Write;
        QTest::newRow("disk fails at the flush") << EIO << platform::FaultStep::Sync;
    }

    void saveOnAFailingDiskKeepsTheOldFile() {
        QFETCH(int, errorNumber);
        QFETCH(platform::FaultStep, step);
        ReceiveRecord record;
        record.add(QDateTime::currentDateTime(), QStringLiteral("0: a: 1: "), "new bytes");
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("saved"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old record") == 10);
        old.close();

        platform::setFileFaultForTesting(errorNumber, step);
        QString reason;
        const bool saved = record.saveTo(path, &reason);
        // The result is kept in a variable so that the fault can be cleared before the first
        // check. A failed check leaves the function at once and would otherwise hand the fault to
        // the tests after it.
        platform::setFileFaultForTesting(0);

        QVERIFY(!saved);
        QCOMPARE(reason, QString::fromLocal8Bit(std::strerror(errorNumber)));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old record"));
        // The folder lists "saved" and nothing else, so the new content was not left behind under
        // a temporary name.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"saved"});
    }

    // A block the disk cannot take is cut back off: the log ends with the last whole
    // block, readable or raw.
    void logFileKeepsWholeBlocksOnAFullDisk_data() {
        QTest::addColumn<bool>("raw");
        QTest::newRow("readable") << false;
        QTest::newRow("raw") << true;
    }

    void logFileKeepsWholeBlocksOnAFullDisk() {
        QFETCH(bool, raw);
        const QDateTime time(QDate(2026, 12, 20), QTime(15, 59, 29, 123));
        const QString label = QStringLiteral("0: a: 1: ");
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("received.log"));
        LogFile log;
        QString reason;
        QVERIFY(log.open(path, raw, &reason));
        QVERIFY(log.append(time, label, "first", &reason));

        platform::setFileFaultForTesting(ENOSPC);
        // 70000 bytes are refused in full, while the block "first" was written before the fault
        // was set.
        const bool appended = log.append(time, label, QByteArray(70000, 's'), &reason);
        platform::setFileFaultForTesting(0);

        QVERIFY(!appended);
        QCOMPARE(reason, QString::fromLocal8Bit(std::strerror(ENOSPC)));
        // The log closes itself after a failed write, so later blocks cannot follow a gap. Its
        // path stays known, for a message or for opening it again.
        QVERIFY(!log.isOpen());
        QCOMPARE(log.path(), path);
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // A raw log holds the bytes alone; a readable one has the header with time, label and size
        // and a closing CR LF.
        QCOMPARE(written.readAll(),
                 raw ? QByteArray("first") : readableRecord(time, label, "first"));
    }

    // All rows use the area of 1600 by 1076 that starts at y = 24. Centred: (1600 - 715) / 2 = 442
    // and 24 + (1076 - 375) / 2 = 374, both rounded down.
    void nextWindowPosition_data() {
        QTest::addColumn<std::optional<QPoint>>("last");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QPoint>("expected");
        const QSize form(715, 375);
        QTest::newRow("first: centred") << std::optional<QPoint>() << form << QPoint(442, 374);
        QTest::newRow("next: a step on")
            << std::optional(QPoint(442, 374)) << form << QPoint(474, 406);
        // One step on would be (532, 732), and 732 + 375 = 1107 passes the lower edge at 1100. The
        // cascade starts again one step of 32 from the corner of the area, hence the 24 in y.
        QTest::newRow("off the bottom: wraps")
            << std::optional(QPoint(500, 700)) << form << QPoint(32, 32 + 24);
        QTest::newRow("outside the screen: centred")
            << std::optional(QPoint(5000, 10)) << form << QPoint(442, 374);
        // Centring would give negative coordinates here, so the window goes to the corner of the
        // area and its top left stays visible.
        QTest::newRow("larger than the screen")
            << std::optional<QPoint>() << QSize(3000, 2000) << QPoint(0, 24);
    }

    void nextWindowPosition() {
        QFETCH(std::optional<QPoint>, last);
        QFETCH(QSize, window);
        QFETCH(QPoint, expected);
        const QRect available(0, 24, 1600, 1076); // below a panel
        const QPoint position = WindowPlacement::nextPosition(last, window, available);
        QCOMPARE(position, expected);
        QVERIFY(available.contains(position));
    }

    // Each take() uses a new object, as separate processes would, so the second can know about the
    // first only through the file. The folder "run" does not exist beforehand.
    void placementIsSharedThroughItsFile() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("run/place"));
        const QRect available(0, 0, 1920, 1080);
        const QPoint first = WindowPlacement(path).take(QSize(715, 375), available);
        const QPoint second = WindowPlacement(path).take(QSize(715, 375), available);
        QCOMPARE(second, first + QPoint(WindowPlacement::Step, WindowPlacement::Step));
        QVERIFY(first != QPoint(0, 0));
    }

    void placementOnAFullDiskKeepsTheOldFileAndSaysWhy() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("place"));
        const QRect available(0, 0, 1920, 1080);
        // Writes a good file first; the failing write below must leave exactly these bytes.
        WindowPlacement(path).take(QSize(715, 375), available);
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        const QByteArray before = kept.readAll();
        kept.close();

        platform::setFileFaultForTesting(ENOSPC);
        WindowPlacement full(path);
        // A position is still worked out when the file cannot be written. The failure is kept in
        // the object for the caller to show later.
        full.take(QSize(715, 375), available);
        platform::setFileFaultForTesting(0);
        QVERIFY(full.failure());
        QCOMPARE(full.failure()->errorNumber, ENOSPC);
        QVERIFY(full.failure()->text().startsWith(path));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), before);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"place"});
    }

    // startSave() writes nothing at once but returns a copy that moves one piece per step(), which
    // lets a window stay responsive while a large record is saved.
    void largeRecordIsSavedInPieces() {
        ReceiveRecord record;
        const QByteArray block(RecordCopy::Piece, 'r');
        for (int n = 0; n < 3; ++n)
            record.add(QDateTime::currentDateTime(), QStringLiteral("0: a: 1: "), block);
        QTemporaryDir folder;
        const auto copy = record.startSave(folder.filePath(QStringLiteral("saved")));
        QList<int> progress;
        // The bound of 100 ends the loop if step() should never return false.
        for (int steps = 0; steps < 100 && copy->step(); ++steps)
            progress << copy->percent();
        QVERIFY(copy->succeeded());
        // The three blocks alone fill three pieces; their headers and line ends make the short
        // fourth.
        QCOMPARE(progress.size(), 4); // three pieces and a short rest
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));
        QCOMPARE(progress.last(), 100);
        QCOMPARE(QFileInfo(copy->target()).size(), record.size());
    }

    // A port of -1 stands for text that must be refused. The range is 1 to 65535: 65536 would wrap
    // to 0 in a quint16, and the twenty nines do not fit even a 64-bit integer.
    void listenPort_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("port");
        QTest::newRow("default") << "8899" << 8899;
        QTest::newRow("lowest") << "1" << 1;
        QTest::newRow("highest") << "65535" << 65535;
        QTest::newRow("spaces around") << " 502 " << 502;
        QTest::newRow("zero") << "0" << -1;
        QTest::newRow("too big") << "65536" << -1;
        QTest::newRow("negative") << "-5" << -1;
        // A sign is refused although many number parsers would read it; only digits with blanks
        // around them are accepted.
        QTest::newRow("plus sign") << "+80" << -1;
        QTest::newRow("fraction") << "12.5" << -1;
        QTest::newRow("letters") << "88a" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("huge") << "99999999999999999999" << -1;
    }

    void listenPort() {
        QFETCH(QString, text);
        QFETCH(int, port);
        QString reason;
        const auto parsed = parseListenPort(text, &reason);
        if (port < 0) {
            QVERIFY(!parsed);
            QVERIFY(reason.contains(QStringLiteral("1 到 65535")));
        } else {
            QCOMPARE(parsed, std::optional<quint16>(port));
        }
    }
};

// Runs with a core application only, so the tests need no display.
QTEST_GUILESS_MAIN(CoreTest)
#include "tst_core.moc"
