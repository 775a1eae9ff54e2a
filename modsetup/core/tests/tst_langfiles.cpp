// lang.txt rows and lookup, setting.ini load and save, log.txt lines.
#include "CodePage.h"
#include "FullDisk.h"
#include "Hex_Bin.h"
#include "Module_Lang.h"
#include "SafeFile.h"
#include "SecretBox.h"
#include "TestFiles.h"
#include "vbini.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include <sys/stat.h>

using namespace modsetup;

using testfiles::readAll;
using testfiles::writeAll;

// Tests that write lang.txt, settings or logs do so in a temporary folder of their own, so they do
// not see each other's files. What they share is the per-user key under m_config, which a test
// that changes it has to put back.
class TestLangFiles : public QObject {
    Q_OBJECT
private slots:
    // The per-user key lives in the configuration folder: one of this test's own, since a
    // test below damages it for a moment.
    void initTestCase() { qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path())); }

    // Each row gives a file's bytes, a key and the text expected in either language. Where the
    // line is skipped or the key is absent, both texts are the key itself, as getlang() returns
    // it.
    void langLines_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("chinese");
        QTest::addColumn<QString>("english");
        QTest::newRow("three fields") << QByteArray("k|zh|en\r\n") << "k"
                                      << "zh"
                                      << "en";
        // The three slashes become CR LF wherever they stand in a field, and the single "|" still
        // separates the fields.
        QTest::newRow("/// is a line break") << QByteArray("k|a///b|two///words") << "k"
                                             << "a\r\nb"
                                             << "two\r\nwords";
        QTest::newRow("semicolon comment") << QByteArray(";k|zh|en\n") << ";k"
                                           << ";k"
                                           << ";k";
        QTest::newRow("quote comment") << QByteArray("'k|zh|en\n") << "'k"
                                       << "'k"
                                       << "'k";
        // A comma is no comment mark, so it simply belongs to the key.
        QTest::newRow("comma line is a row") << QByteArray(",k|zh|en\n") << ",k"
                                             << "zh"
                                             << "en";
        // The row exists, so its missing English text is shown as empty and not replaced by the
        // key.
        QTest::newRow("missing fields") << QByteArray("k|zh\n") << "k"
                                        << "zh"
                                        << "";
        QTest::newRow("key only") << QByteArray("k\n") << "k"
                                  << ""
                                  << "";
        QTest::newRow("fields after the third") << QByteArray("k|zh|en|more\n") << "k"
                                                << "zh"
                                                << "en";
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
        // The mark must not become part of the key, or "k" would not be found. A \x escape takes
        // every hex digit after it, so the character that follows one in these literals must not
        // be 0-9 or a-f.
        QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBFk|\xE6\xA8\xA1|en\n") << "k"
                                         << QString::fromUtf8("模") << "en";
        // The last line has no line end and must still give a row.
        QTest::newRow("empty lines skipped") << QByteArray("\r\n\nk|zh|en") << "k"
                                             << "zh"
                                             << "en";
    }
    void langLines() {
        QFETCH(QByteArray, file);
        QFETCH(QString, key);
        QFETCH(QString, chinese);
        QFETCH(QString, english);
        // One table serves both languages, as the index is applied at lookup and not while
        // parsing.
        LangTable table = LangTable::parse(file);
        table.setLangIndex(ChineseIndex);
        QCOMPARE(table.getlang(key), chinese);
        table.setLangIndex(EnglishIndex);
        QCOMPARE(table.getlang(key), english);
    }

    void languageIndexOnlyTakesOneOrTwo() {
        LangTable table = LangTable::parse("k|zh|en\n");
        table.setLangIndex(ChineseIndex);
        // The 3 is dropped and Chinese stays; the two switches after it then go to English and
        // back.
        table.setLangIndex(3);
        QCOMPARE(table.getlang("k"), QStringLiteral("zh"));
        table.switchLanguage();
        QCOMPARE(table.getlang("k"), QStringLiteral("en"));
        table.switchLanguage();
        QCOMPARE(table.getlang("k"), QStringLiteral("zh"));
    }

    void anyBytesLoad() {
        QByteArray noise;
        // 131 is odd, so each run of 256 steps yields every byte value once, and 4096 steps go
        // round 16 times. The first byte is 7, so there is no mark and the noise is read as code
        // page 936.
        for (int i = 0; i < 4096; ++i)
            noise += char((i * 131 + 7) % 256);
        const LangTable table = LangTable::parse(noise);
        QVERIFY(!table.rows().isEmpty());
    }

    void missingLangFile() {
        QTemporaryDir dir;
        // An empty folder gives nullopt, not an empty table, so the caller can tell that the file
        // is missing.
        QVERIFY(!loadlang(dir.path()));
    }

    void shippedLangFileIsComplete() {
        // The path is set when the test is built, so this checks the real language file and not a
        // sample.
        const QByteArray bytes = readAll(QStringLiteral(MODSETUP_LANG_FILE));
        QVERIFY(!bytes.isEmpty());
        // Without the mark the file is read as code page 936; saved as UTF-8 without one, its
        // Chinese texts would be misread.
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        const LangTable table = LangTable::parse(bytes);
        for (const LangRow& row : table.rows()) {
            // The key is printed on failure, so the incomplete row can be found.
            QVERIFY2(!row.chinese.isEmpty() && !row.english.isEmpty(), qPrintable(row.key));
            // U+FFFD is what a decoder puts in place of bytes it cannot read, so one of them
            // points to a damaged or wrongly encoded text.
            QVERIFY2(!row.chinese.contains(QChar(0xFFFD)), qPrintable(row.key));
        }
        // A copy, because the table is const and setLangIndex() changes it.
        LangTable chinese = table;
        chinese.setLangIndex(ChineseIndex);
        QCOMPARE(chinese.getlang("lang_doubleclick"),
                 QString::fromUtf8("双击搜索到的设备可以读取配置"));
        // The leading blanks belong to the text: parsing must not trim fields.
        QCOMPARE(chinese.getlang("lang_List1_AddItem"),
                 QString::fromUtf8("  模块设备IP : MAC地址"));
    }

    void settingsRoundTrip() {
        QTemporaryDir dir;
        SettingFile file = SettingFile::inDirectory(dir.path());
        SavedSettings saved;
        // A different text for each box, so that two boxes swapped in saving or loading are
        // noticed.
        for (int i = 0; i < TextsetsCount; ++i)
            saved.texts[i] = QStringLiteral("v%1").arg(i);
        // These two replace the numbered texts, giving digits that can be searched for in the
        // stored bytes below.
        saved.texts[OldPasswordBox] = QStringLiteral("123456");
        saved.texts[NewPasswordBox] = QStringLiteral("654321");
        saved.workMode = 3;
        saved.comset = 0x1F;
        saved.langIndex = ChineseIndex;
        saved.workFlag = 0x81;
        saved.deviceId = QStringLiteral("300");
        saveini(file, saved);
        // Saved by a call of its own, after saveini(), and must stand beside the other settings.
        saveResetTime(file, QStringLiteral("8:5:0"));

        const QByteArray stored = readAll(file.path());
        // Looks at the raw file, since loadini() gives the passwords back readable and would hide
        // one stored in clear.
        QVERIFY(!stored.contains("123456"));
        QVERIFY(!stored.contains("654321"));

        const LoadedSettings loaded = loadini(file);
        // Includes the two password boxes, so this also proves that the sealed values open again.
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
        // No value at all, which differs from an empty text: the caller can keep what its box
        // already shows.
        for (const auto& text : loaded.texts)
            QVERIFY(!text);
        QCOMPARE(loaded.langIndex, std::nullopt);
        QCOMPARE(loaded.workMode, 1);
        QCOMPARE(loaded.comset, quint8(131));
        // 131 is 0x83; bit 7 does not count, so it means the same format as 0x03.
        QCOMPARE(setcomset(loaded.comset), (SerialFormat{0, 3, 0}));
        QCOMPARE(loaded.workFlag, quint8(4));
        QCOMPARE(loaded.deviceId, QStringLiteral("0"));
        // There is no default for the reset time, unlike the values around it.
        QVERIFY(loaded.resetTime.isEmpty());
        QCOMPARE(loaded.defaultPassword, QStringLiteral("583926"));
        // The first port is COM 1, for which this pattern gives /dev/ttyS0.
        QCOMPARE(loaded.comDevice, QStringLiteral("/dev/ttyS%1"));
    }

    // Each row writes a single line, so the other columns must keep their defaults: work mode 1,
    // Comset 131, WorkFlag 4 and no language.
    void oddValues_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("workMode");
        QTest::addColumn<int>("comset");
        QTest::addColumn<int>("workFlag");
        QTest::addColumn<int>("langIndex"); // 0: none
        // A work mode outside the list falls back to 1 and is not moved to the nearest valid one.
        QTest::newRow("Workmod 7") << QByteArray("Workmod=7") << 1 << 131 << 4 << 0;
        QTest::newRow("Workmod 2") << QByteArray("Workmod=2") << 2 << 131 << 4 << 0;
        QTest::newRow("Workmod letters") << QByteArray("Workmod=x") << 1 << 131 << 4 << 0;
        // 255 is the largest value of a byte, and all three digits must be read; cut to two it
        // would be 25.
        QTest::newRow("Comset 255 read whole") << QByteArray("Comset=255") << 1 << 255 << 4 << 0;
        // One more than a byte holds: it gives the default and does not wrap to 0.
        QTest::newRow("Comset 256") << QByteArray("Comset=256") << 1 << 131 << 4 << 0;
        QTest::newRow("WorkFlag -1") << QByteArray("WorkFlag=-1") << 1 << 131 << 4 << 0;
        // Judged as a whole number; reading only its first digit would wrongly choose English.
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
        // 0 can stand for "none" because a language index is either 1 or 2.
        QCOMPARE(loaded.langIndex.value_or(0), langIndex);
    }

    void longTextsAreCut() {
        QTemporaryDir dir;
        const SettingFile file = SettingFile::inDirectory(dir.path());
        writeAll(file.path(), "[TCPIP]\r\ntext0=12345678901234567890123\r\nId=1234567\r\n");
        const LoadedSettings loaded = loadini(file);
        // 23 digits are cut to 19, and the ID below from 7 digits to 5.
        QCOMPARE(*loaded.texts[0], QStringLiteral("1234567890123456789"));
        QCOMPARE(loaded.deviceId, QStringLiteral("12345"));
        // The size given to readini() is one more than the characters returned: 4 gives 3.
        QCOMPARE(file.readini(QStringLiteral("text0"), 4), QStringLiteral("123"));
    }

    void clearPasswordIsReadAndProtectedOnSave() {
        QTemporaryDir dir;
        SettingFile file = SettingFile::inDirectory(dir.path());
        // A file written by hand, with passwords in clear, must still load; the next save then
        // seals the one from the box.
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
        // Loading again gives the same password, so sealing changed only how it is stored.
        QCOMPARE(loadini(file).texts[OldPasswordBox].value_or(QString()), QStringLiteral("111111"));
    }

    void logLines() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("log.txt"));
        // appendline() returns a value only on failure, as saveini() does, so "!" means that the
        // line was written.
        QVERIFY(!appendline(path, QString(52, QLatin1Char('-'))));
        // A fixed moment with one-digit parts, to show that the time is padded: 08:05:07.
        const QDateTime when(QDate(2026, 3, 4), QTime(8, 5, 7));
        QVERIFY(
            !appendline(path, resetLogLine(QStringLiteral("192.168.0.7 : 00D01A2B3C4D"), when)));
        QVERIFY(!appendline(path, QString::fromUtf8("模块")));
        // The date follows the locale of the machine, so it is built here in the same way and not
        // written out. Text goes into the log in code page 936, hence the conversion and the four
        // bytes for the last line.
        const QByteArray expected =
            QByteArray(52, '-') + "\r\n" + "192.168.0.7 : 00D01A2B3C4D  " +
            platform::toCp936(QLocale::system().toString(when.date(), QLocale::ShortFormat)) +
            " 08:05:07\r\n" + "\xC4\xA3\xBF\xE9\r\n";
        QCOMPARE(readAll(path), expected);
    }

    // A second close with nothing changed gives the same bytes (the old seals kept), so
    // the file is not replaced and flushed again.
    void unchangedSettingsLeaveTheFile() {
        QTemporaryDir dir;
        SettingFile file = SettingFile::inDirectory(dir.path());
        SavedSettings saved = withPasswords("583926", "123456");
        QVERIFY(!saveini(file, saved));
        const QByteArray first = readAll(file.path());
        QVERIFY(!saveini(file, saved));
        QCOMPARE(readAll(file.path()), first);

        // The counterpart: a changed password must reach the file, so the old seal is not kept for
        // a new value.
        saved.texts[NewPasswordBox] = QStringLiteral("654321");
        QVERIFY(!saveini(file, saved));
        QVERIFY(readAll(file.path()) != first);
        QCOMPARE(loadini(file).texts[NewPasswordBox].value_or(QString()),
                 saved.texts[NewPasswordBox]);
    }

    void damagedKeyKeepsTheSealedPasswords_data() {
        // Both a key of the wrong size and an empty key file must count as unusable, without the
        // stored passwords being lost.
        QTest::addColumn<QByteArray>("key");
        QTest::newRow("damaged") << QByteArray("short");
        QTest::newRow("empty") << QByteArray();
    }

    void damagedKeyKeepsTheSealedPasswords() {
        QFETCH(QByteArray, key);
        QTemporaryDir dir;
        SettingFile file = SettingFile::inDirectory(dir.path());
        SavedSettings saved = withPasswords("111111", "222222");
        QVERIFY(!saveini(file, saved));
        // Read as stored, seal included; the size of 200 leaves room for the whole value, which is
        // longer than the password.
        const QString stored9 = file.readini(QStringLiteral("text9"), 200);
        const QString stored10 = file.readini(QStringLiteral("text10"), 200);
        // Makes sure that the value really is sealed, as the test would prove nothing with a clear
        // one.
        QVERIFY(stored9.startsWith(QLatin1String(platform::SealedMarker)));

        const QString keyPath = platform::SecretBox::defaultKeyPath();
        const QByteArray goodKey = readAll(keyPath);
        writeAll(keyPath, key);
        // The boxes show their design texts: the sealed values cannot be opened.
        const LoadedSettings loaded = loadini(file);
        QVERIFY(!loaded.texts[OldPasswordBox]);
        // Does what the program would do at closing: the boxes hold the default text, and saving
        // it must not overwrite the seals that could not be opened.
        saved.texts[OldPasswordBox] = loaded.defaultPassword;
        saved.texts[NewPasswordBox] = loaded.defaultPassword;
        // A change outside the passwords, checked below, proves that the file was written and not
        // just left alone.
        saved.workMode = 3;
        QVERIFY(!saveini(file, saved));
        // Put back before the comparisons, since one that fails returns from the test and would
        // leave the other tests a bad key.
        writeAll(keyPath, goodKey);

        QCOMPARE(file.readini(QStringLiteral("text9"), 200), stored9);
        QCOMPARE(file.readini(QStringLiteral("text10"), 200), stored10);
        QCOMPARE(file.readini(QString::fromLatin1(settingkey::Workmod), 2), QStringLiteral("3"));
        // With the good key back the kept seal opens to the first password, not to the default
        // text saved in between.
        QCOMPARE(loadini(file).texts[OldPasswordBox].value_or(QString()), QStringLiteral("111111"));
    }

    void fullDiskKeepsSettingsAndLog() {
        QTemporaryDir dir;
        // Declared after dir and so destroyed before it, which releases the disk before the folder
        // is removed.
        FullDisk disk(dir.path());
        QRV_REQUIRE_MOUNTED(disk);
        SettingFile file = SettingFile::inDirectory(dir.path());
        SavedSettings saved;
        saved.texts[0] = QStringLiteral("192.168.0.7");
        // The settings and the log are written while there is still room, so there is something to
        // lose once the disk is full.
        QVERIFY(!saveini(file, saved));
        const QString log = dir.filePath(QStringLiteral("log.txt"));
        QVERIFY(!appendline(log, QString(52, QLatin1Char('-'))));
        const QByteArray settingsBefore = readAll(file.path());
        const QByteArray logBefore = readAll(log);
        QVERIFY(disk.fill());

        saved.texts[0] = QStringLiteral("10.0.0.7");
        const auto failure = saveini(file, saved);
        QVERIFY(failure);
        QCOMPARE(failure->errorNumber, ENOSPC);
        // The failure names the settings file itself, the path a user can recognise.
        QCOMPARE(failure->path, file.path());
        // A failed save must leave the old settings whole, neither emptied nor half written.
        QCOMPARE(readAll(file.path()), settingsBefore);
        QVERIFY(appendline(log, QString(5000, QLatin1Char('x'))));
        // No part of the line that did not fit may stay at the end of the log.
        QCOMPARE(readAll(log), logBefore);
    }

    // Two files that could hang a plain read: opening a FIFO for reading waits for a writer, and
    // /dev/zero never ends.
    void langFileThatIsNoRegularFileIsMissing_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to /dev/zero") << "zero";
    }

    void langFileThatIsNoRegularFileIsMissing() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QString::fromLatin1(LangFileName));
        if (kind == QLatin1String("fifo"))
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        QVERIFY(!loadlang(dir.path()));
        // The same path given as a settings file must load as if it were missing, again without
        // blocking.
        QVERIFY(!loadini(SettingFile(path)).texts[0]);
    }

    void oversizedLangFileIsReadInPart() {
        QTemporaryDir dir;
        QByteArray bytes = "lang_notice|提示|Notice\r\n";
        // One long comment line as large as the limit. With the row before it the file is over the
        // limit, so the cut falls inside this line and the row after it is never read.
        bytes += QByteArray(platform::MaxLanguageFileBytes, ';');
        bytes += "\r\nlang_late|晚|late\r\n";
        writeAll(dir.filePath(QString::fromLatin1(LangFileName)), bytes);
        const auto table = loadlang(dir.path());
        QVERIFY(table);
        // Only the first row counts: the cut comment is skipped, and the file is still accepted.
        QCOMPARE(table->rows().size(), 1);
    }

    void textsWithValues_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("places") << QByteArray("k|zh|%1 kept (%2)") << "log.txt"
                                << "log.txt kept (No space)";
        // The text has no places, so the values follow it, each after a colon and a blank.
        QTest::newRow("older lang.txt without places") << QByteArray("k|zh|Not saved") << "log.txt"
                                                       << "Not saved: log.txt: No space";
        // An empty table gives the key as the text, which has no places either, so the values are
        // added in the same way.
        QTest::newRow("missing key") << QByteArray() << "log.txt"
                                     << "k: log.txt: No space";
        // The "%2" inside the path must stay as it is; replacing the places one after another
        // would put the second value into it.
        QTest::newRow("a value holding a place")
            << QByteArray("k|zh|%1 kept (%2)") << "/tmp/%2/log.txt"
            << "/tmp/%2/log.txt kept (No space)";
    }

    void textsWithValues() {
        QFETCH(QByteArray, file);
        QFETCH(QString, path);
        LangTable table = LangTable::parse(file);
        table.setLangIndex(EnglishIndex);
        // QTEST compares with the column "expected" of the current row, so no QFETCH is needed for
        // it.
        QTEST(table.getlang(QStringLiteral("k"), {path, QStringLiteral("No space")}), "expected");
    }

private:
    // Private but not a slot, so the test runner does not take it for a test. Everything but the
    // two passwords keeps its default.
    static SavedSettings withPasswords(const char* oldPassword, const char* newPassword) {
        SavedSettings saved;
        saved.texts[OldPasswordBox] = QString::fromLatin1(oldPassword);
        saved.texts[NewPasswordBox] = QString::fromLatin1(newPassword);
        return saved;
    }

    // A member and not a local of initTestCase(), so the folder that holds the key lasts until the
    // last test has run.
    QTemporaryDir m_config;
};

QTEST_GUILESS_MAIN(TestLangFiles)
#include "tst_langfiles.moc"
