// Code page 936 conversion and line splitting, checked against bytes written out in hex.
#include "CodePage.h"

#include <QTest>

using platform::fromCp936;
using platform::splitTextLines;
using platform::toCp936;
using platform::toCp936Limited;

// Qt Test runs each private slot as a test, but calls a slot ending in _data first to fill a
// table, then runs the matching test once per row. A new row needs no new code, and a renamed test
// must keep its _data partner in step.
class TestCodePage : public QObject {
    Q_OBJECT

private slots:
    void decodes_data();
    void decodes();
    void encodes_data();
    void encodes();
    void cutsWithoutSplittingCharacters_data();
    void cutsWithoutSplittingCharacters();
    void roundTripsEveryDoubleByteCharacter();
    void survivesJunk();
    void splitsLines_data();
    void splitsLines();
};

void TestCodePage::decodes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    const QString bad(QChar::ReplacementCharacter);
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("ascii") << QByteArray("Search Device") << QString("Search Device");
    // QString reads a plain literal as UTF-8, so this file must stay saved in that encoding.
    QTest::newRow("chinese") << QByteArray::fromHex("cbd1cbf7c9e8b1b8") << QString("搜索设备");
    QTest::newRow("euro single byte") << QByteArray::fromHex("80") << QString("€");
    // 81 20 is no valid pair, so only 81 turns into U+FFFD and the space is read again as a
    // character of its own.
    QTest::newRow("bad trail byte keeps the next")
        << QByteArray::fromHex("41812042") << "A" + bad + " B";
    QTest::newRow("lead byte before a character")
        << QByteArray::fromHex("812cd6d0") << bad + QString(",中");
    QTest::newRow("0xFF") << QByteArray::fromHex("41ff42") << "A" + bad + "B";
    // c4 opens a pair that never comes, so the rest of the input gives a single U+FFFD.
    QTest::newRow("cut off at the end") << QByteArray::fromHex("4142c4") << "AB" + bad;
    // The explicit length 3 is needed: without it both texts would end at the NUL.
    QTest::newRow("NUL kept") << QByteArray("a\0b", 3) << QStringView(u"a\0b", 3).toString();
}

void TestCodePage::decodes() {
    // QFETCH finds a column by its name and type, so both must match the addColumn calls.
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(fromCp936(bytes), text);
}

void TestCodePage::encodes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("ascii") << QString("ACK.") << QByteArray("ACK.");
    QTest::newRow("chinese") << QString("中文(&L)") << QByteArray::fromHex("d6d0cec4") + "(&L)";
    // The emoji is two UTF-16 units but one code point, and conversion goes by code points, hence
    // one "?" and not two.
    QTest::newRow("outside the code page") << QString("a😀b") << QByteArray("a?b");
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + "x" << QByteArray("?x");
    QTest::newRow("line breaks kept") << QString("a\r\nb\n") << QByteArray("a\r\nb\n");
}

void TestCodePage::encodes() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(toCp936(text), bytes);
}

void TestCodePage::cutsWithoutSplittingCharacters_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray sou = QByteArray::fromHex("cbd1");
    QTest::newRow("fits") << QString("AB搜") << 4 << QByteArray("AB") + sou;
    QTest::newRow("more room") << QString("AB搜") << 16 << QByteArray("AB") + sou;
    // The text is four bytes. After "AB" the next character would reach 2 + 2 = 4, over the limit
    // of 3, so both its bytes go.
    QTest::newRow("half a character dropped") << QString("AB搜") << 3 << QByteArray("AB");
    QTest::newRow("single bytes cut") << QString("ABCDEF") << 3 << QByteArray("ABC");
    // 0x80 lies just below the lead bytes, which start at 0x81, so it counts as one byte wide.
    QTest::newRow("euro is one byte") << QString("€€") << 1 << QByteArray::fromHex("80");
    QTest::newRow("zero") << QString("AB") << 0 << QByteArray();
    // The first character already exceeds a negative limit, so nothing is kept.
    QTest::newRow("negative") << QString("AB") << -5 << QByteArray();
}

void TestCodePage::cutsWithoutSplittingCharacters() {
    QFETCH(QString, text);
    QFETCH(int, maxBytes);
    QFETCH(QByteArray, bytes);
    QCOMPARE(toCp936Limited(text, maxBytes), bytes);
}

// Tries 126 lead bytes with 190 trail bytes each, 23940 pairs in all.
void TestCodePage::roundTripsEveryDoubleByteCharacter() {
    // Every assigned pair decodes to one character that encodes back to the same pair.
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            const QByteArray pair = QByteArray(1, char(lead)) + char(trail);
            const QString text = fromCp936(pair);
            // An unassigned pair gives U+FFFD first, perhaps followed by its trail byte read
            // alone, so the start of the text is what tells.
            if (text.startsWith(QChar::ReplacementCharacter))
                continue;
            QCOMPARE(text.size(), 1);
            QCOMPARE(toCp936(text), pair);
        }
    }
}

void TestCodePage::survivesJunk() {
    QByteArray junk(100000, Qt::Uninitialized);
    // A fixed seed gives the same junk on every run, so a failure can be repeated; the unsigned
    // arithmetic wraps by definition.
    quint32 state = 12345;
    for (char& byte : junk) {
        state = state * 1103515245u + 12345u;
        byte = char(state >> 16);
    }
    const QString text = fromCp936(junk);
    QVERIFY(!text.isEmpty());
    // Each UTF-16 unit uses up at least one input byte, and U+FFFD goes back as a one-byte "?", so
    // neither direction can grow.
    QVERIFY(text.size() <= junk.size());
    QVERIFY(toCp936(text).size() <= junk.size());
}

void TestCodePage::splitsLines_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QByteArray>>("lines");
    using Lines = QList<QByteArray>;
    QTest::newRow("empty") << QByteArray() << Lines{};
    QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << Lines{"a", "b"};
    QTest::newRow("lf") << QByteArray("a\nb\n") << Lines{"a", "b"};
    QTest::newRow("no end on the last") << QByteArray("a\r\nb") << Lines{"a", "b"};
    // The second LF directly follows the first line end, so it closes an empty line of its own.
    QTest::newRow("empty lines kept") << QByteArray("\r\n\na\r\n") << Lines{"", "", "a"};
    QTest::newRow("lone cr stays") << QByteArray("a\rb\r\n") << Lines{"a\rb"};
    // Without an LF after it, the CR is part of the text.
    QTest::newRow("cr at the end") << QByteArray("a\r") << Lines{"a\r"};
}

void TestCodePage::splitsLines() {
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QByteArray>, lines);
    QCOMPARE(splitTextLines(bytes), lines);
}

QTEST_APPLESS_MAIN(TestCodePage)
#include "tst_CodePage.moc"
