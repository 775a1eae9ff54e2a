// The language list: lang.txt lines and the entries they give, lookups, the first-run file.
#include "CodePage.h"
#include "FullDisk.h"
#include "QRVLang.h"
#include "TestFiles.h"
#include "untLang.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using devcfg::TQRVLangList;

namespace {

using testfiles::readAll;

// Turns literals into the bytes a code page 936 lang.txt holds, so the Chinese rows exercise the
// decoder as well as the column split.
QByteArray Cp936(const QString& text) {
    return platform::toCp936(text);
}

// A list with a few built-in entries, as the program's table has them.
TQRVLangList SmallBuiltInList() {
    // IsChinese is left at its default here; a test that depends on the language normally sets it
    // after this returns.
    TQRVLangList list;
    list.AddText("lang_Btn_SearchDev", "搜索设备", "Search Device");
    list.AddText("lang_Btn_Reset", "设备复位", "Device Reset");
    list.AddText("lang_Hint_ACK", " 正确执行。", " ACK.");
    // Shares its key with the entry before it. AddText keeps both, and the "first match wins" row
    // of looksUp expects the earlier one to answer.
    list.AddText("lang_Hint_ACK", "duplicate", "duplicate");
    return list;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data is not a
// test of its own: it fills the table for the slot of the same name, which then runs once for each
// row.
class TestQRVLang : public QObject {
    Q_OBJECT

private slots:
    void readsLines_data();
    void readsLines();
    void splitsColumns_data();
    void splitsColumns();
    void convertsLineBreaks();
    void looksUp_data();
    void looksUp();
    void fileEntryOverridesBuiltIn();
    void answersFollowLaterEntries();
    void writesFirstRunFileByteForByte();
    void keepsExistingFile();
    void reportsUnwritableFolder();
    void firstRunOnFullDiskLeavesNoFile();
    void fifoIsUnreadable();
    void survivesBadFiles_data();
    void survivesBadFiles();
    void choosesLanguageByLocale_data();
    void choosesLanguageByLocale();
};

// The three expected lists run in parallel: position i in keys, chinese and english belongs to the
// same entry. A row therefore also shows which lines give no entry at all.
void TestQRVLang::readsLines_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("chinese");
    QTest::addColumn<QStringList>("english");
    const QString bad(QChar::ReplacementCharacter);
    QTest::newRow("three columns")
        << Cp936("lang_Btn_Reset|复位|Reset\r\n") << QStringList{"lang_Btn_Reset"}
        << QStringList{"复位"} << QStringList{"Reset"};
    // With a single separator the text after it is the English one and the Chinese stays empty; it
    // does not become the Chinese column.
    QTest::newRow("one separator") << QByteArray("lang_X|Text\r\n") << QStringList{"lang_X"}
                                   << QStringList{""} << QStringList{"Text"};
    // The key ends at the first separator, the Chinese text at the second, and the English text
    // starts after the last one. In "k|a|b|c" that gives k, a and c, and b is dropped.
    QTest::newRow("three separators")
        << QByteArray("k|a|b|c\r\n") << QStringList{"k"} << QStringList{"a"} << QStringList{"c"};
    QTest::newRow("comment and empty lines skipped")
        << QByteArray(";k|a|b\r\n\r\n\nk2|c|d\r\n") << QStringList{"k2"} << QStringList{"c"}
        << QStringList{"d"};
    // Only a semicolon starts a comment. A line without a separator still gives an entry, with all
    // three parts empty, so the lists here have two items and not one.
    QTest::newRow("comma line is an entry")
        << QByteArray(",no separator\r\n,k|a|b\r\n") << QStringList{"", ",k"}
        << QStringList{"", "a"} << QStringList{"", "b"};
    // Three slashes stand for a line break, taken from the left: "c////d" turns its first three
    // into the break and keeps the fourth, giving "c\n/d". Keys are compared as written, so theirs
    // stay slashes.
    QTest::newRow("line break mark in texts, not in the key")
        << QByteArray("k///|a///b|c////d\r\n") << QStringList{"k///"} << QStringList{"a\nb"}
        << QStringList{"c\n/d"};
    QTest::newRow("spaces kept") << QByteArray(" k | a | b \r\n") << QStringList{" k "}
                                 << QStringList{" a "} << QStringList{" b "};
    QTest::newRow("duplicate keys both kept")
        << QByteArray("k|a|b\r\nk|c|d\r\n") << QStringList{"k", "k"} << QStringList{"a", "c"}
        << QStringList{"b", "d"};
    QTest::newRow("no line end at the end, LF only")
        << QByteArray("k|a|b\nk2|c|d") << QStringList{"k", "k2"} << QStringList{"a", "c"}
        << QStringList{"b", "d"};
    // The literal is split after \xff because a hex escape would otherwise take in the letter a
    // that follows. The second bad byte, \xc4, is a lead byte followed by a carriage return: it
    // must become one replacement character without swallowing the line end, or k2 would be lost.
    QTest::newRow("invalid sequence replaced, rest loads")
        << QByteArray("k|\xff"
                      "a|b\xc4\r\nk2|c|d\r\n")
        << QStringList{"k", "k2"} << QStringList{bad + "a", "c"} << QStringList{"b" + bad, "d"};
    // The explicit length 9 counts the NUL and the line end; without it the QByteArray would stop
    // at the NUL and hold only "k|a". The expected text needs its length 3 for the same reason.
    QTest::newRow("NUL byte") << QByteArray("k|a\0b|c\r\n", 9) << QStringList{"k"}
                              << QStringList{QStringView(u"a\0b", 3).toString()}
                              << QStringList{"c"};
    // The mark selects UTF-8 instead of code page 936 and is not part of the first key, which must
    // come out as plain "k".
    QTest::newRow("UTF-8 with byte-order mark")
        << QByteArray("\xEF\xBB\xBF") + QString("k|复位|Reset\r\n").toUtf8() << QStringList{"k"}
        << QStringList{"复位"} << QStringList{"Reset"};
}

void TestQRVLang::readsLines() {
    QFETCH(QByteArray, file);
    QTemporaryDir dir;
    const QString path = dir.filePath("lang.txt");
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(file);
    // Closing flushes the buffered bytes, so ReadLangFile finds the whole row on disk when it
    // opens the path itself.
    out.close();
    TQRVLangList list;
    list.ReadLangFile(path);
    QTEST(list.FileKeys, "keys");
    QTEST(list.FileChinese, "chinese");
    QTEST(list.FileEnglish, "english");
}

// Checks the three column functions on single lines, apart from the decoding and line skipping
// that readsLines also goes through.
void TestQRVLang::splitsColumns_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("chinese");
    QTest::addColumn<QString>("english");
    // Without a separator even the key is empty; the line is not taken as a key without texts.
    QTest::newRow("none") << "text"
                          << ""
                          << ""
                          << "";
    QTest::newRow("one") << "k|e"
                         << "k"
                         << ""
                         << "e";
    QTest::newRow("two") << "k|c|e"
                         << "k"
                         << "c"
                         << "e";
    QTest::newRow("empty columns") << "||"
                                   << ""
                                   << ""
                                   << "";
    // A column made only of the mark becomes a lone line break, not an empty text.
    QTest::newRow("line breaks") << "k|a///b|///"
                                 << "k"
                                 << "a\nb"
                                 << "\n";
}

void TestQRVLang::splitsColumns() {
    QFETCH(QString, line);
    QTEST(devcfg::KeyPart(line), "key");
    QTEST(devcfg::ChinesePart(line), "chinese");
    QTEST(devcfg::EnglishPart(line), "english");
}

void TestQRVLang::convertsLineBreaks() {
    // Only the pair "\r\n" is encoded; the single "\n" after b passes through unchanged.
    QCOMPARE(devcfg::EncodeLineBreaks("a\r\nb\nc\r\n"), QString("a///b\nc///"));
    // Six slashes make two breaks. Five make one break and leave two slashes, so decoding takes
    // whole groups of three and keeps the remainder.
    QCOMPARE(devcfg::DecodeLineBreaks("a//////b/////"), QString("a\n\nb\n//"));
}

// A lookup accepts the key or the text shown in either language and answers in the language chosen
// by IsChinese. This lets a form translate a caption from what it displays, without storing the
// key.
void TestQRVLang::looksUp_data() {
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("key, English") << false << "lang_Btn_SearchDev"
                                  << "Search Device";
    QTest::newRow("key, Chinese") << true << "lang_Btn_SearchDev"
                                  << "搜索设备";
    QTest::newRow("shown English to Chinese") << true << "Search Device"
                                              << "搜索设备";
    QTest::newRow("shown Chinese to English") << false << "搜索设备"
                                              << "Search Device";
    QTest::newRow("letter case") << false << "LANG_BTN_RESET"
                                 << "Device Reset";
    QTest::newRow("first match wins") << true << "lang_Hint_ACK"
                                      << " 正确执行。";
    // Texts are not trimmed before the comparison: the entry is " ACK." with a leading space, so
    // "ACK." matches nothing and comes back as it was given.
    QTest::newRow("spaces matter") << true << "ACK."
                                   << "ACK.";
    // The whole text has to match, not just its beginning, so a caption with a number added is
    // returned unchanged.
    QTest::newRow("text with a count") << true << " ACK.3"
                                       << " ACK.3";
    QTest::newRow("unknown key") << true << "lang_Hint_Nothing"
                                 << "lang_Hint_Nothing";
    QTest::newRow("empty") << true << ""
                           << "";
}

void TestQRVLang::looksUp() {
    QFETCH(bool, chinese);
    QFETCH(QString, key);
    TQRVLangList list = SmallBuiltInList();
    list.IsChinese = chinese;
    QTEST(list.GetText(key), "text");
}

void TestQRVLang::fileEntryOverridesBuiltIn() {
    TQRVLangList list = SmallBuiltInList();
    // The second line has an empty Chinese column. The entry still counts as complete and hides
    // the built-in one, so the Chinese answer is empty rather than the built-in text.
    list.ReadLangBytes(Cp936("lang_Btn_Reset|复位|Reset\r\nlang_Btn_SearchDev||Find\r\n"));
    list.IsChinese = true;
    QCOMPARE(list.GetText("lang_Btn_Reset"), QString("复位"));
    QCOMPARE(list.GetText("lang_Btn_SearchDev"), QString());
    QCOMPARE(list.GetText("Find"), QString());
    // The file entry has no Chinese text that could match this. A match with the built-in entry
    // and no match at all give the same answer, the text itself.
    QCOMPARE(list.GetText("搜索设备"), QString("搜索设备"));
    list.IsChinese = false;
    QCOMPARE(list.GetText("lang_Btn_Reset"), QString("Reset"));
    // The text shown in Chinese now comes from the file, so switching back finds the file's
    // "Reset" and not the built-in "Device Reset".
    QCOMPARE(list.GetText("复位"), QString("Reset"));
    QCOMPARE(list.GetText("lang_Btn_SearchDev"), QString("Find"));
}

void TestQRVLang::answersFollowLaterEntries() {
    TQRVLangList list = SmallBuiltInList();
    // These two lookups have to come before the changes below. One finds an entry and one finds
    // none, so an answer remembered from either would show up as stale in the final comparisons.
    QCOMPARE(list.GetText("lang_Btn_Reset"), QString("Device Reset"));
    QCOMPARE(list.GetText("lang_New"), QString("lang_New"));
    list.ReadLangBytes(Cp936("lang_Btn_Reset|复位|Reset\r\n"));
    list.AddText("lang_New", "新", "New");
    QCOMPARE(list.GetText("lang_Btn_Reset"), QString("Reset"));
    QCOMPARE(list.GetText("lang_New"), QString("New"));
}

void TestQRVLang::writesFirstRunFileByteForByte() {
    TQRVLangList list;
    devcfg::LoadBuiltInTexts(list);
    QTemporaryDir dir;
    const QString path = dir.filePath("lang.txt");
    // The folder is new and has no lang.txt, so this call both writes the file from the built-in
    // table and reads it back into the File lists.
    QVERIFY(list.LoadFromFile(path).ok());
    const QByteArray written = readAll(path);
    const QByteArray expected = readAll(QFINDTESTDATA("first_run_lang.txt"));
    // Guards the comparison below: with an empty reference, an empty written file would count as
    // equal.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(written, expected);
    const QList<QByteArray> lines = platform::splitTextLines(written);
    // One header line plus 141 entries. A new built-in entry changes this number,
    // first_run_lang.txt and the counts in the builtInTable test of tst_untLang.cpp.
    QCOMPARE(lines.size(), 142); // header and every built-in entry
    QCOMPARE(lines.front().size(), 83);
    // The round trip must lose nothing: a text that the file format cannot carry would come back
    // different from the built-in one.
    QCOMPARE(list.FileKeys, list.BuiltInKeys);
    QCOMPARE(list.FileChinese, list.BuiltInChinese);
    QCOMPARE(list.FileEnglish, list.BuiltInEnglish);
}

void TestQRVLang::keepsExistingFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("lang.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("k|a|b");
    file.close();
    TQRVLangList list;
    devcfg::LoadBuiltInTexts(list);
    QVERIFY(list.LoadFromFile(path).ok());
    // An existing file is neither completed with the built-in entries nor given the line end it
    // lacks; what the user wrote stays as it is.
    QCOMPARE(readAll(path), QByteArray("k|a|b"));
    QCOMPARE(list.FileKeys, QStringList{"k"});
}

void TestQRVLang::reportsUnwritableFolder() {
    QTemporaryDir dir;
    TQRVLangList list;
    devcfg::LoadBuiltInTexts(list);
    // The parent folder does not exist, so creating the file fails whatever rights the test runs
    // with. The failure is reported in the result, and the built-in texts go on answering.
    const devcfg::FileResult loaded = list.LoadFromFile(dir.filePath("missing/lang.txt"));
    QVERIFY(!loaded.ok());
    QVERIFY(!loaded.reason().isEmpty());
    QVERIFY(list.FileKeys.isEmpty());
    list.IsChinese = false;
    QCOMPARE(list.GetText("lang_Hint_ACK"), QString(" ACK."));
}

void TestQRVLang::firstRunOnFullDiskLeavesNoFile() {
    QTemporaryDir dir;
    // Declared after dir and so destroyed before it, while the folder it was set up on still
    // exists.
    FullDisk disk(dir.path());
    QRV_REQUIRE_MOUNTED(disk);
    // The disk must be full before LoadFromFile runs, so that the failure comes from writing the
    // new file.
    QVERIFY(disk.fill());
    TQRVLangList list;
    devcfg::LoadBuiltInTexts(list);
    const QString path = dir.filePath("lang.txt");
    const devcfg::FileResult loaded = list.LoadFromFile(path);
    QVERIFY(!loaded.ok());
    QVERIFY(!loaded.reason().isEmpty());
    // No empty file that would hide every text at the next start.
    QVERIFY(!QFile::exists(path));
    list.IsChinese = false;
    QCOMPARE(list.GetText("lang_Hint_ACK"), QString(" ACK."));
}

void TestQRVLang::fifoIsUnreadable() {
    QTemporaryDir dir;
    const QString path = dir.filePath("lang.txt");
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here.
    // LoadFromFile has to return without waiting, or start-up would hang.
    QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    TQRVLangList list;
    devcfg::LoadBuiltInTexts(list);
    list.LoadFromFile(path);
    QVERIFY(list.FileKeys.isEmpty());
    list.IsChinese = false;
    QCOMPARE(list.GetText("lang_Hint_ACK"), QString(" ACK."));
}

void TestQRVLang::survivesBadFiles_data() {
    QTest::addColumn<QByteArray>("file");
    QByteArray junk(65536, Qt::Uninitialized);
    quint32 state = 7;
    for (char& byte : junk) {
        // A fixed seed gives the same junk on every run, so a failure can be repeated. The
        // unsigned product wraps at 32 bits and the top byte is used, as the low bits of such a
        // generator repeat quickly. The first step gives 1025555898, whose top byte is 61.
        state = state * 1664525u + 1013904223u;
        byte = char(state >> 24);
    }
    QTest::newRow("binary junk") << junk;
    QTest::newRow("100000-character line")
        << "k|" + QByteArray(100000, 'x') + "|" + QByteArray(100000, '\xb0') + "\r\n";
    QTest::newRow("only separators") << QByteArray(50000, '|');
    QTest::newRow("only line ends") << QByteArray(50000, '\n');
    // A lead byte needs a second byte, and the data ends here; the decoder must not read beyond
    // it.
    QTest::newRow("lead byte at the very end") << QByteArray("k|a|b\x81");
    QTest::newRow("BOM only") << QByteArray("\xEF\xBB\xBF");
}

void TestQRVLang::survivesBadFiles() {
    QFETCH(QByteArray, file);
    TQRVLangList list = SmallBuiltInList();
    list.ReadLangBytes(file);
    // An entry is addressed by one index in all three lists, so they must stay equally long
    // whatever the input was.
    QCOMPARE(list.FileKeys.size(), list.FileChinese.size());
    QCOMPARE(list.FileKeys.size(), list.FileEnglish.size());
    list.IsChinese = true;
    QVERIFY(!list.GetText("lang_Btn_Reset").isEmpty());
}

// The territory decides, not the language alone: of the Chinese locales listed, only zh_CN starts
// in Chinese, and even Singapore gets English.
void TestQRVLang::choosesLanguageByLocale_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("chinese");
    QTest::newRow("Simplified, PRC") << "zh_CN" << true;
    QTest::newRow("Traditional, Taiwan") << "zh_TW" << false;
    QTest::newRow("Hong Kong") << "zh_HK" << false;
    QTest::newRow("Singapore") << "zh_SG" << false;
    QTest::newRow("English") << "en_US" << false;
    QTest::newRow("C") << "C" << false;
}

void TestQRVLang::choosesLanguageByLocale() {
    QFETCH(QString, locale);
    QTEST(devcfg::IsChineseLocale(QLocale(locale)), "chinese");
}

QTEST_APPLESS_MAIN(TestQRVLang)
#include "tst_QRVLang.moc"
