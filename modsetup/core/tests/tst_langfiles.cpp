// lang.txt rows and lookup, setting.ini load and save, log.txt lines.
#include "CodePage.h"
#include "Hex_Bin.h"
#include "Module_Lang.h"
#include "TestFiles.h"
#include "vbini.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace modsetup;

using testfiles::readAll;
using testfiles::writeAll;

// Each test builds its own input, either bytes in memory or a file in a fresh QTemporaryDir, so
// the tests share no data and can run singly or in any order. The _data slots supply the rows for
// the slot of the same name, and each row checks one rule.
class TestLangFiles : public QObject {
    Q_OBJECT
private slots:
    // Test mode points the writable QStandardPaths locations at test directories, so library code
    // that stores something there leaves the user's real data alone. It runs before the first test
    // because Qt Test calls initTestCase first.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // A row gives the file bytes, the key to look up and the text expected in each language. Where
    // the key itself is expected in both columns, the lookup found no row and fell back to the
    // key.
    void langLines_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("chinese");
        QTest::addColumn<QString>("english");
        QTest::newRow("three fields") << QByteArray("k|zh|en\r\n") << "k"
                                      << "zh"
                                      << "en";
        // Each "///" inside a field turns into CR LF, so "a///b" is looked up as a, CR, LF, b. The
        // single "|" still separates the fields.
        QTest::newRow("/// is a line break") << QByteArray("k|a///b|two///words") << "k"
                                             << "a\r\nb"
                                             << "two\r\nwords";
        // A line starting with a semicolon adds no row. The key is asked for with its semicolon,
        // so a parser that stored the line would answer "zh" and fail here.
        QTest::newRow("semicolon comment") << QByteArray(";k|zh|en\n") << ";k"
                                           << ";k"
                                           << ";k";
        QTest::newRow("quote comment") << QByteArray("'k|zh|en\n") << "'k"
                                       << "'k"
                                       << "'k";
        // A comma is not a comment mark: the line is stored and the comma stays part of the key.
        QTest::newRow("comma line is a row") << QByteArray(",k|zh|en\n") << ",k"
                                             << "zh"
                                             << "en";
        // A row that exists but lacks a field gives an empty text. Only a key without a row falls
        // back to the key, so the two cases must stay distinct.
        QTest::newRow("missing fields") << QByteArray("k|zh\n") << "k"
                                        << "zh"
                                        << "";
        QTest::newRow("key only") << QByteArray("k\n") << "k"
                                  << ""
                                  << "";
        QTest::newRow("fields after the third") << QByteArray("k|zh|en|more\n") << "k"
                                                << "zh"
                                                << "en";
        // Duplicate keys are allowed in the file; the earlier row answers for both languages.
        QTest::newRow("first of two rows wins") << QByteArray("k|1|one\nk|2|two\n") << "k"
                                                << "1"
                                                << "one";
        QTest::newRow("case matters") << QByteArray("K|zh|en\n") << "k"
                                      << "k"
                                      << "k";
        QTest::newRow("missing key shows key") << QByteArray("a|zh|en\n") << "b"
                                               << "b"
                                               << "b";
        // Without a mark the bytes are read as code page 936, where C4 A3 and BF E9 are one
        // character each.
        QTest::newRow("code page 936")
            << QByteArray("k|\xC4\xA3\xBF\xE9|en\n") << "k" << QString::fromUtf8("模块") << "en";
        // The bytes EF BB BF switch decoding to UTF-8 and must be dropped. Left in place they
        // would become part of the first key, and looking up "k" would find nothing.
        QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBFk|\xE6\xA8\xA1|en\n") << "k"
                                         << QString::fromUtf8("模") << "en";
        // The last line has no line end here and must still give a row.
        QTest::newRow("empty lines skipped") << QByteArray("\r\n\nk|zh|en") << "k"
                                             << "zh"
                                             << "en";
    }
    void langLines() {
        QFETCH(QByteArray, file);
        QFETCH(QString, key);
        QFETCH(QString, chinese);
        QFETCH(QString, english);
        // The file is parsed once and read in both languages, so changing the index must take
        // effect without parsing again.
        LangTable table = LangTable::parse(file);
        table.setLangIndex(ChineseIndex);
        QCOMPARE(table.getlang(key), chinese);
        table.setLangIndex(EnglishIndex);
        QCOMPARE(table.getlang(key), english);
    }

    void languageIndexOnlyTakesOneOrTwo() {
        LangTable table = LangTable::parse("k|zh|en\n");
        table.setLangIndex(ChineseIndex);
        // An index outside the two languages is ignored and does not reset anything: the next
        // lookup still answers in Chinese. The two switches after it then go to English and back.
        table.setLangIndex(3);
        QCOMPARE(table.getlang("k"), QStringLiteral("zh"));
        table.switchLanguage();
        QCOMPARE(table.getlang("k"), QStringLiteral("en"));
        table.switchLanguage();
        QCOMPARE(table.getlang("k"), QStringLiteral("zh"));
    }

    void anyBytesLoad() {
        QByteArray noise;
        // 131 is odd, so the sequence passes through all 256 byte values before it repeats, and
        // 4096 bytes make 16 such passes. It starts 7, 138, 13, so line ends, field marks and zero
        // bytes all turn up among the noise.
        for (int i = 0; i < 4096; ++i)
            noise += char((i * 131 + 7) % 256);
        const LangTable table = LangTable::parse(noise);
        QVERIFY(!table.rows().isEmpty());
    }

    void missingLangFile() {
        QTemporaryDir dir;
        QVERIFY(!loadlang(dir.path()));
    }

    void shippedLangFileIsComplete() {
        // The path comes from a build definition, which has to be a string literal for
        // QStringLiteral to accept it.
        const QByteArray bytes = readAll(QStringLiteral(MODSETUP_LANG_FILE));
        QVERIFY(!bytes.isEmpty());
        // With no mark in front, the file is decoded as code page 936, like the unmarked row in
        // langLines_data.
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        const LangTable table = LangTable::parse(bytes);
        for (const LangRow& row : table.rows()) {
            QVERIFY2(!row.chinese.isEmpty() && !row.english.isEmpty(), qPrintable(row.key));
            // U+FFFD is what a decoder puts in place of bytes it cannot convert, so finding one
            // means the file was saved in another encoding. The key is printed to show which row
            // failed.
            QVERIFY2(!row.chinese.contains(QChar(0xFFFD)), qPrintable(row.key));
        }
        LangTable chinese = table;
        chinese.setLangIndex(ChineseIndex);
        QCOMPARE(chinese.getlang("lang_doubleclick"),
                 QString::fromUtf8("双击搜索到的设备可以读取配置"));
        // The expected text begins with two spaces, so fields must not be trimmed when they are
        // parsed.
        QCOMPARE(chinese.getlang("lang_List1_AddItem"),
                 QString::fromUtf8("  模块设备IP : MAC地址"));
    }

    void settingsRoundTrip() {
        QTemporaryDir dir;
        SettingFile file = SettingFile::inDirectory(dir.path());
        // Every box gets a different text (v0, v1 and so on), so a key written or read for the
        // wrong box shows up. The two password boxes are then overwritten with texts that can be
        // searched for in the file.
        SavedSettings saved;
        for (int i = 0; i < TextsetsCount; ++i)
            saved.texts[i] = QStringLiteral("v%1").arg(i);
        saved.texts[OldPasswordBox] = QStringLiteral("123456");
        saved.texts[NewPasswordBox] = QStringLiteral("654321");
        saved.workMode = 3;
        saved.comset = 0x1F;
        saved.langIndex = ChineseIndex;
        saved.workFlag = 0x81;
        saved.deviceId = QStringLiteral("300");
        saveini(file, saved);
        // The reset time is not part of SavedSettings and has a save of its own. Running it after
        // saveini also shows that adding one key leaves the others in place.
        saveResetTime(file, QStringLiteral("8:5:0"));

        const QByteArray stored = readAll(file.path());
        // The passwords must not be readable in the file, yet loadini below has to return them
        // unchanged. Were protection to fail, the stored value would be empty and the comparison
        // of texts would catch it.
        QVERIFY(!stored.contains("123456"));
        QVERIFY(!stored.contains("654321"));

        const LoadedSettings loaded = loadini(file);
        for (int i = 0; i < TextsetsCount; ++i)
            QCOMPARE(loaded.texts[i].value_or(QString()), saved.texts[i]);
        QCOMPARE(loaded.workMode, 3);
        QCOMPARE(loaded.comset, quint8(0x1F));
        QCOMPARE(loaded.langIndex, std::optional<int>(ChineseIndex));
        QCOMPARE(loaded.workFlag, quint8(0x81));
        QCOMPARE(loaded.deviceId, QStringLiteral("300"));
        QCOMPARE(loaded.resetTime, QStringLiteral("8:5:0"));
    }

    void missingFileGivesDefaults() {
        QTemporaryDir dir;
        const LoadedSettings loaded = loadini(SettingFile::inDirectory(dir.path()));
        // A missing text is nullopt and not an empty string, so a caller can tell "nothing stored"
        // from a value.
        for (const auto& text : loaded.texts)
            QVERIFY(!text);
        QCOMPARE(loaded.langIndex, std::nullopt);
        QCOMPARE(loaded.workMode, 1);
        QCOMPARE(loaded.comset, quint8(131));
        // The default 131 must decode to this serial format. The extra parentheses keep the commas
        // inside the braces from splitting the macro's arguments.
        QCOMPARE(setcomset(loaded.comset), (SerialFormat{0, 3, 0}));
        QCOMPARE(loaded.workFlag, quint8(4));
        QCOMPARE(loaded.deviceId, QStringLiteral("0"));
        QVERIFY(loaded.resetTime.isEmpty());
        QCOMPARE(loaded.defaultPassword, QStringLiteral("583926"));
        QCOMPARE(loaded.comDevice, QStringLiteral("/dev/ttyS%1"));
    }

    // Each row writes a single key, so the other columns show their defaults: 1, 131, 4 and no
    // language.
    void oddValues_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("workMode");
        QTest::addColumn<int>("comset");
        QTest::addColumn<int>("workFlag");
        QTest::addColumn<int>("langIndex"); // 0: none
        QTest::newRow("Workmod 7") << QByteArray("Workmod=7") << 1 << 131 << 4 << 0;
        QTest::newRow("Workmod 2") << QByteArray("Workmod=2") << 2 << 131 << 4 << 0;
        QTest::newRow("Workmod letters") << QByteArray("Workmod=x") << 1 << 131 << 4 << 0;
        QTest::newRow("Comset 255 read whole") << QByteArray("Comset=255") << 1 << 255 << 4 << 0;
        // 256 does not fit in a byte and would become 0 if it were cast first. The range check
        // comes before the cast, so the default 131 is used. In the same way -1 below gives 4 and
        // not 255.
        QTest::newRow("Comset 256") << QByteArray("Comset=256") << 1 << 131 << 4 << 0;
        QTest::newRow("WorkFlag -1") << QByteArray("WorkFlag=-1") << 1 << 131 << 4 << 0;
        // Cut to its first character, "255" would read as 2 and select English. The number is read
        // whole, found out of range and dropped.
        QTest::newRow("LANG 255 is not 2") << QByteArray("LANG=255") << 1 << 131 << 4 << 0;
        QTest::newRow("LANG 0") << QByteArray("LANG=0") << 1 << 131 << 4 << 0;
        QTest::newRow("LANG 2") << QByteArray("LANG=2") << 1 << 131 << 4 << 2;
    }
    void oddValues() {
        QFETCH(QByteArray, line);
        QFETCH(int, workMode);
        QFETCH(int, comset);
        QFETCH(int, workFlag);
        QFETCH(int, langIndex);
        QTemporaryDir dir;
        const SettingFile file = SettingFile::inDirectory(dir.path());
        writeAll(file.path(), "[TCPIP]\r\n" + line + "\r\n");
        const LoadedSettings loaded = loadini(file);
        QCOMPARE(loaded.workMode, workMode);
        QCOMPARE(int(loaded.comset), comset);
        QCOMPARE(int(loaded.workFlag), workFlag);
        QCOMPARE(loaded.langIndex.value_or(0), langIndex);
    }

    void longTextsAreCut() {
        QTemporaryDir dir;
        const SettingFile file = SettingFile::inDirectory(dir.path());
        // The limits count one less than the size given: 23 digits are cut to 19 for a text, 7 to
        // 5 for the Id, and a size of 4 leaves "123".
        writeAll(file.path(), "[TCPIP]\r\ntext0=12345678901234567890123\r\nId=1234567\r\n");
        const LoadedSettings loaded = loadini(file);
        QCOMPARE(*loaded.texts[0], QStringLiteral("1234567890123456789"));
        QCOMPARE(loaded.deviceId, QStringLiteral("12345"));
        QCOMPARE(file.readini(QStringLiteral("text0"), 4), QStringLiteral("123"));
    }

    // A password typed into the file in clear text is accepted on load, and the next save replaces
    // it with the protected form. Loading again must still give the same password.
    void clearPasswordIsReadAndProtectedOnSave() {
        QTemporaryDir dir;
        SettingFile file = SettingFile::inDirectory(dir.path());
        writeAll(file.path(), "[TCPIP]\r\ntext9=111111\r\ndefaultpassword=222222\r\n"
                              "comdevice=/dev/ttyUSB%1\r\n");
        const LoadedSettings loaded = loadini(file);
        QCOMPARE(loaded.texts[OldPasswordBox].value_or(QString()), QStringLiteral("111111"));
        QCOMPARE(loaded.defaultPassword, QStringLiteral("222222"));
        QCOMPARE(loaded.comDevice, QStringLiteral("/dev/ttyUSB%1"));

        SavedSettings saved;
        saved.texts[OldPasswordBox] = *loaded.texts[OldPasswordBox];
        saveini(file, saved);
        QVERIFY(!readAll(file.path()).contains("text9=111111"));
        QCOMPARE(loadini(file).texts[OldPasswordBox].value_or(QString()), QStringLiteral("111111"));
    }

    void logLines() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("log.txt"));
        QVERIFY(appendline(path, QString(52, QLatin1Char('-'))));
        // Hour, minute and second have one digit each, so the expected " 08:05:07" proves that
        // they are padded with zeros.
        const QDateTime when(QDate(2026, 3, 4), QTime(8, 5, 7));
        QVERIFY(appendline(path, resetLogLine(QStringLiteral("192.168.0.7 : 00D01A2B3C4D"), when)));
        QVERIFY(appendline(path, QString::fromUtf8("模块")));
        // The date follows the short format of the system locale, so it is built the same way
        // here; a fixed text would pass on some machines only. Every line ends in CR LF and is
        // stored in code page 936.
        const QByteArray expected =
            QByteArray(52, '-') + "\r\n" + "192.168.0.7 : 00D01A2B3C4D  " +
            platform::toCp936(QLocale::system().toString(when.date(), QLocale::ShortFormat)) +
            " 08:05:07\r\n" + "\xC4\xA3\xBF\xE9\r\n";
        QCOMPARE(readAll(path), expected);
    }
};

QTEST_GUILESS_MAIN(TestLangFiles)
#include "tst_langfiles.moc"
