// The program's one language list: built-in answers before start-up, lang.txt beside the
// program, start-up in a folder that cannot be written.
#include "QRVLang.h"
#include "untLang.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace devcfg;

class TestUntLang : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void builtInTable();
    void answersBeforeInitLanguage_data();
    void answersBeforeInitLanguage();
    void firstRunWritesFileBesideProgram();
    void userFileOverridesBuiltIn();
    void unwritableFolderStillStarts();
    void freedListStillAnswers();
};

void TestUntLang::init() {
    FreeLanguage();
    // Set explicitly because the language choice is shared between tests. freedListStillAnswers
    // expects an English text without choosing the language itself.
    SetIsChinese(false);
}

void TestUntLang::cleanup() {
    FreeLanguage();
}

void TestUntLang::builtInTable() {
    TQRVLangList list;
    LoadBuiltInTexts(list);
    // The three lists are parallel, so all must have the same length. The keys checked below fix
    // the order of the table, which is also the order of the lines in a first-run lang.txt.
    QCOMPARE(list.BuiltInKeys.size(), 141);
    QCOMPARE(list.BuiltInChinese.size(), 141);
    QCOMPARE(list.BuiltInEnglish.size(), 141);
    QCOMPARE(list.BuiltInKeys.first(), QString("lang_Main_Title"));
    QCOMPARE(list.BuiltInKeys[53], QString("lang_Lbl_InfoTimeOut"));
    QCOMPARE(list.BuiltInChinese[53], QString("秒     (<256, 0为不使用)"));
    QCOMPARE(list.BuiltInKeys[106], QString("lang_Hint_VerIncompatible"));
    QCOMPARE(list.BuiltInKeys[108], QString("lang_Hint_UpImageTooLarge"));
    QCOMPARE(list.BuiltInKeys[117], QString("lang_File_Kind"));
    QCOMPARE(list.BuiltInKeys[118], QString("lang_Hint_NoInterface"));
    QCOMPARE(list.BuiltInKeys[123], QString("lang_Hint_BridgesKeepRunning"));
    QCOMPARE(list.BuiltInKeys[128], QString("lang_Log_Retry"));
    QCOMPARE(list.BuiltInKeys[132], QString("lang_Hint_UpPortTaken"));
    QCOMPARE(list.BuiltInKeys[134], QString("lang_Msg_FileNotWritten"));
    QCOMPARE(list.BuiltInKeys[136], QString("lang_Hint_UpImageUnreadable"));
    QCOMPARE(list.BuiltInKeys[139], QString("lang_Hint_UpPortSystemError"));
    QCOMPARE(list.BuiltInKeys.last(), QString("lang_Msg_FileNotCopied"));
    // A set drops duplicates, so equal sizes mean that every key is unique. A second entry with
    // the same key would never answer for it, as the first match wins.
    QCOMPARE(QSet<QString>(list.BuiltInKeys.begin(), list.BuiltInKeys.end()).size(),
             list.BuiltInKeys.size());
    QVERIFY(list.BuiltInEnglish[68].startsWith("Instruction:  "));
    // Two underscores separate the prefix, a group and a name, as in lang_Btn_Reset.
    for (const QString& key : list.BuiltInKeys)
        QVERIFY2(key.startsWith("lang_") && key.count('_') >= 2, qPrintable(key));
}

void TestUntLang::answersBeforeInitLanguage_data() {
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("English") << false << "lang_Hint_ACK"
                             << " ACK.";
    QTest::newRow("Chinese") << true << "lang_Hint_ACK"
                             << " 正确执行。";
    QTest::newRow("shown text to Chinese") << true << "Search Device"
                                           << "搜索设备";
    QTest::newRow("shown text to English") << false << "搜索设备"
                                           << "Search Device";
    QTest::newRow("capitals") << false << "LANG_BTN_RESET"
                              << "Device Reset";
    QTest::newRow("unknown key") << true << "lang_Hint_None"
                                 << "lang_Hint_None";
}

// init() has freed the list and nothing here calls InitLanguage, so GetLangText has to answer from
// the built-in texts on its own. Captions can therefore be requested before start-up has finished.
void TestUntLang::answersBeforeInitLanguage() {
    QFETCH(bool, chinese);
    QFETCH(QString, key);
    SetIsChinese(chinese);
    QTEST(GetLangText(key), "text");
}

void TestUntLang::firstRunWritesFileBesideProgram() {
    QTemporaryDir dir;
    InitLanguage(dir.path());
    QFile file(dir.filePath("lang.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The semicolon makes the header a comment, so it is skipped when the file is read at the next
    // start.
    QVERIFY(file.readAll().startsWith(";"));
    SetIsChinese(true);
    // The menu item names the language it switches to, so the Chinese interface shows "English"
    // and the English one shows the Chinese name.
    QCOMPARE(GetLangText("lang_Menu_lang"), QString("English(&L)"));
    SetIsChinese(false);
    QCOMPARE(GetLangText("lang_Menu_lang"), QString("中文(&L)"));
}

void TestUntLang::userFileOverridesBuiltIn() {
    QTemporaryDir dir;
    QFile file(dir.filePath("lang.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The four bytes are two characters in code page 936, two bytes each, and the file has no
    // byte-order mark. They must decode to the text compared below.
    file.write("lang_Btn_Reset|\xb8\xb4\xce\xbb|Reset\r\n");
    file.close();
    InitLanguage(dir.path());
    SetIsChinese(true);
    QCOMPARE(GetLangText("lang_Btn_Reset"), QString("复位"));
    // The file has no line for this key, so the built-in text answers; a user file may list only
    // the texts it changes.
    QCOMPARE(GetLangText("lang_Btn_SaveConfig"), QString("储存设置"));
    SetIsChinese(false);
    QCOMPARE(GetLangText("lang_Btn_Reset"), QString("Reset"));
}

void TestUntLang::unwritableFolderStillStarts() {
    QTemporaryDir dir;
    InitLanguage(dir.filePath("no/such/folder"));
    // InitLanguage does not create the missing folders. It goes on without a file, and the lookup
    // below is answered from the built-in table.
    QVERIFY(!QFile::exists(dir.filePath("no/such/folder/lang.txt")));
    SetIsChinese(false);
    QCOMPARE(GetLangText("lang_Btn_SearchDev"), QString("Search Device"));
}

void TestUntLang::freedListStillAnswers() {
    QTemporaryDir dir;
    InitLanguage(dir.path());
    // Freeing returns the program to its state before start-up, where lookups still work, so a
    // caption requested late during shutdown gets its text.
    FreeLanguage();
    QCOMPARE(GetLangText("lang_Hint_OverTime"), QString(" Receive over time."));
}

QTEST_APPLESS_MAIN(TestUntLang)
#include "tst_untLang.moc"
