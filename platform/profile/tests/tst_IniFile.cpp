/*
 * Exercises the INI code at two levels: the text functions on strings in memory, and IniFile on
 * real files, with a new temporary folder for each file test. Table-driven tests come in pairs:
 * the function ending in _data fills rows, and its partner runs once per row and fetches the cells
 * by column name. File tests put raw bytes on disk, act through IniFile and mostly compare the
 * whole file, so that a change to a line that should be left alone shows up too. No state passes
 * from one test to another.
 */
#include "FileAccessCounter.h"
#include "FullDisk.h"
#include "IniFile.h"
#include "ReadOnlyFolder.h"
#include "TestFiles.h"

#include "CodePage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using platform::IniFile;

using testfiles::readAll;
using testfiles::writeAll;

// Qt Test finds the private slots through the meta-object, so a new test needs only its
// declaration here. A slot named after another with _data added is not a test of its own but
// supplies the rows.
class TestIniFile : public QObject {
    Q_OBJECT

private slots:
    void findsValues_data();
    void findsValues();
    void cutsLongValues();
    void updatesInPlace_data();
    void updatesInPlace();
    void writtenValuesReadBack_data();
    void writtenValuesReadBack();
    void parsesIntegers_data();
    void parsesIntegers();
    void missingFileGivesDefaultsAndStaysMissing();
    void writesCreateSectionsInOrderWithCrLf();
    void readsCodePage936Files();
    void readsAndKeepsEachLineInItsOwnCodePage();
    void keepsByteOrderMark();
    void survivesJunk();
    void oversizedFileIsReadInPartAndNotRewritten();
    void failedWriteKeepsFileAndSaysWhy();
    void fullDiskKeepsFileAndSaysWhy();
    void fifoReadsAsMissingAndIsNotWritten();
    void batchGivesTheBytesOfSingleWrites_data();
    void batchGivesTheBytesOfSingleWrites();
    void batchThatChangesNothingLeavesTheFile();
};

// Cells are streamed in the order of the addColumn calls. Where found is false the value cell only
// completes the row and is not compared.
void TestIniFile::findsValues_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("value");

    QTest::newRow("plain") << "[System]\r\nSearchPort=1901\r\n"
                           << "System"
                           << "SearchPort" << true << "1901";
    QTest::newRow("section case") << "[port0]\nBaudRate0=5\n"
                                  << "Port0"
                                  << "BaudRate0" << true << "5";
    QTest::newRow("key case") << "[Base]\nUSERNAME=root\n"
                              << "Base"
                              << "username" << true << "root";
    QTest::newRow("blanks trimmed") << "[S]\n  k  =   a b  \t\n"
                                    << "S"
                                    << "k" << true << "a b";
    // Blanks are trimmed outside the quotes only: the text after the equals sign is \" a \", and
    // the blanks within the quotes survive their removal.
    QTest::newRow("double quotes") << "[S]\nk=\" a \"\n"
                                   << "S"
                                   << "k" << true << " a ";
    QTest::newRow("single quotes") << "[S]\nk='x'\n"
                                   << "S"
                                   << "k" << true << "x";
    // Removing quotes until none were left would give x here; one pair off leaves "x" with its
    // inner quotes.
    QTest::newRow("one pair only") << "[S]\nk=\"\"x\"\"\n"
                                   << "S"
                                   << "k" << true << "\"x\"";
    // A double quote at the start and a single quote at the end are no pair, so both stay.
    QTest::newRow("unmatched quote") << "[S]\nk=\"x'\n"
                                     << "S"
                                     << "k" << true << "\"x'";
    // Present but empty counts as found, which is what lets readString return "" here and the
    // default only for a missing key.
    QTest::newRow("empty value") << "[S]\nk=\n"
                                 << "S"
                                 << "k" << true << "";
    // The first equals sign ends the key; later ones belong to the value.
    QTest::newRow("equals in value") << "[S]\nk=a=b\n"
                                     << "S"
                                     << "k" << true << "a=b";
    QTest::newRow("blank section name") << "[ S ]\nk=1\n"
                                        << "S"
                                        << "k" << true << "1";
    QTest::newRow("first section wins") << "[S]\nk=1\n[T]\n[s]\nk=2\n"
                                        << "S"
                                        << "k" << true << "1";
    QTest::newRow("first key wins") << "[S]\nk=1\nK=2\n"
                                    << "S"
                                    << "k" << true << "1";
    QTest::newRow("missing key") << "[S]\nother=1\n"
                                 << "S"
                                 << "k" << false << "";
    // The search must stop at the next section header, or k of [T] would be reported as a key of
    // [S].
    QTest::newRow("key of next section") << "[S]\n[T]\nk=1\n"
                                         << "S"
                                         << "k" << false << "";
    // Lines above the first header belong to no section, even when the wanted section follows.
    QTest::newRow("key before any section") << "k=1\n[S]\n"
                                            << "S"
                                            << "k" << false << "";
    QTest::newRow("commented out") << "[S]\n;k=1\n"
                                   << "S"
                                   << "k" << false << "";
    QTest::newRow("no equals sign") << "[S]\nk\n"
                                    << "S"
                                    << "k" << false << "";
    QTest::newRow("empty text") << ""
                                << "S"
                                << "k" << false << "";
}

void TestIniFile::findsValues() {
    QFETCH(QString, text);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(bool, found);
    QFETCH(QString, value);

    const auto result = platform::findProfileValue(text, section, key);
    // A failed QCOMPARE returns from the test function, so the dereference below is reached only
    // when there is a value.
    QCOMPARE(result.has_value(), found);
    if (found)
        QCOMPARE(*result, value);
}

void TestIniFile::cutsLongValues() {
    const QString text = "[S]\nk=" + QString(3000, 'x') + "\n";
    QCOMPARE(platform::findProfileValue(text, "S", "k")->size(), platform::MaxProfileValueLength);

    // A character outside the BMP straddling the cut is dropped, not split.
    const QString straddling = "[S]\nk=" + QString(2046, 'x') + QString::fromUcs4(U"\U0001F600");
    const QString cut = *platform::findProfileValue(straddling, "S", "k");
    // The character takes two UTF-16 units, so the value is 2048 units long. A plain cut at 2047
    // would keep 2046 letters and half of a surrogate pair; the whole pair goes instead, leaving
    // 2046.
    QCOMPARE(cut, QString(2046, 'x'));
}

// Most rows start with bare LF and expect CR LF on every line, so they also show that the text
// function converts the line ends of lines it does not otherwise touch.
void TestIniFile::updatesInPlace_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("after");

    QTest::newRow("empty file") << ""
                                << "System"
                                << "Language"
                                << "1"
                                << "[System]\r\nLanguage=1\r\n";
    // Section and key are asked for in lower case, but the line keeps the spelling it has in the
    // text: only the value after SearchPort= changes.
    QTest::newRow("replace keeps order and comments")
        << "; tool settings\n[System]\nLanguage=0\nSearchPort=1901\n[Base]\nId=1\n"
        << "system"
        << "searchport"
        << "1902"
        << "; tool settings\r\n[System]\r\nLanguage=0\r\nSearchPort=1902\r\n[Base]\r\nId=1\r\n";
    // The end of a section is its last line that is not blank: UserName goes above the empty line,
    // which keeps separating the section from [Base].
    QTest::newRow("missing key appended to its section")
        << "[System]\nLanguage=0\n\n[Base]\nId=1\n"
        << "System"
        << "UserName"
        << "admin"
        << "[System]\r\nLanguage=0\r\nUserName=admin\r\n\r\n[Base]\r\nId=1\r\n";
    QTest::newRow("missing section appended") << "[System]\r\nLanguage=0\r\n"
                                              << "Port0"
                                              << "P0"
                                              << "2"
                                              << "[System]\r\nLanguage=0\r\n[Port0]\r\nP0=2\r\n";
    QTest::newRow("unknown lines kept") << "junk line\n[S]\nodd\nk=1\n"
                                        << "S"
                                        << "k"
                                        << "2"
                                        << "junk line\r\n[S]\r\nodd\r\nk=2\r\n";
    // Each break becomes one space, CR LF counting as a single break: a, CR LF, [Evil], LF, x=1
    // turns into "a [Evil] x=1". Left in, the breaks would add a section and a key to the file.
    QTest::newRow("line break cannot start a key") << "[S]\nk=1\n"
                                                   << "S"
                                                   << "k"
                                                   << "a\r\n[Evil]\nx=1"
                                                   << "[S]\r\nk=a [Evil] x=1\r\n";
}

void TestIniFile::updatesInPlace() {
    QFETCH(QString, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, after);

    QCOMPARE(platform::setProfileValue(before, section, key, value), after);
}

// The rows hold values that reading would alter if they were written bare, next to some that need
// no quoting.
void TestIniFile::writtenValuesReadBack_data() {
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "192.168.0.7";
    QTest::newRow("empty") << "";
    // Written bare, this would read back as "pass word" without its outer blanks.
    QTest::newRow("surrounding blanks") << "  pass word ";
    // Reading takes off one pair of quotes, so the value needs a second pair around it to come
    // back with its own.
    QTest::newRow("enclosing quotes") << "\"quoted\"";
    QTest::newRow("enclosing single quotes") << "'q'";
    // One character is both the first and the last of the value, yet it is not an enclosing pair
    // and must not be stripped to nothing.
    QTest::newRow("lone quote") << "\"";
    QTest::newRow("chinese") << QString::fromUtf8("串口服务器");
}

void TestIniFile::writtenValuesReadBack() {
    QFETCH(QString, value);
    // Starting from an empty text makes the call create section and key as well. The stored form
    // is left open; what counts is that reading undoes writing.
    const QString text = platform::setProfileValue("", "S", "k", value);
    QCOMPARE(*platform::findProfileValue(text, "S", "k"), value);
}

void TestIniFile::parsesIntegers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");

    QTest::newRow("decimal") << "1901" << true << 1901;
    // 7 * 256 + 6 * 16 + 13 = 1901, the same number as in the decimal row.
    QTest::newRow("0x") << "0x76D" << true << 1901;
    QTest::newRow("0X lower digits") << "0X76d" << true << 1901;
    QTest::newRow("dollar") << "$76D" << true << 1901;
    QTest::newRow("negative") << "-1" << true << -1;
    QTest::newRow("plus") << "+7" << true << 7;
    QTest::newRow("int max") << "2147483647" << true << 2147483647;
    // The value is spelled as a cast because 2147483648 does not fit an int: with a minus sign in
    // front the literal would have a wider type than the int column.
    QTest::newRow("int min") << "-2147483648" << true << int(0x80000000u);
    // Hexadecimal is taken as a bit pattern: 32 set bits are -1 in two's complement. Decimal has
    // no such wrap, so 2147483648 below is refused.
    QTest::newRow("hex wraps") << "$FFFFFFFF" << true << -1;
    QTest::newRow("letters") << "abc" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("trailing junk") << "12abc" << false << 0;
    QTest::newRow("inner blank") << "1 2" << false << 0;
    QTest::newRow("prefix only") << "0x" << false << 0;
    QTest::newRow("too large") << "2147483648" << false << 0;
    QTest::newRow("hex too large") << "0x100000000" << false << 0;
    // Far more digits than any integer type holds: the result must be nullopt, not a number that
    // wrapped around on the way.
    QTest::newRow("very long") << QString(100000, '9') << false << 0;
    // Arabic-Indic digits count as digits for QChar::isDigit, so a check built on that would let
    // them through.
    QTest::newRow("non-ASCII digits") << QString::fromUtf8("١٢") << false << 0;
}

void TestIniFile::parsesIntegers() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);

    const auto result = platform::parseProfileInteger(text);
    QCOMPARE(result.has_value(), valid);
    if (valid)
        QCOMPARE(*result, value);
}

void TestIniFile::missingFileGivesDefaultsAndStaysMissing() {
    QTemporaryDir dir;
    const IniFile ini(dir.filePath("program.ini"));
    QCOMPARE(ini.readString("System", "UserName", "admin"), QString("admin"));
    QCOMPARE(ini.readInteger("System", "SearchPort", 1901), 1901);
    QCOMPARE(ini.readBool("System", "Language", true), true);
    // Reading must not create the file as a side effect.
    QVERIFY(!QFile::exists(ini.path()));
}

void TestIniFile::writesCreateSectionsInOrderWithCrLf() {
    QTemporaryDir dir;
    IniFile ini(dir.filePath("program.ini"));
    QVERIFY(ini.writeBool("System", "Language", false));
    QVERIFY(ini.writeInteger("Base", "AddrType", -1));
    // Written after [Base] exists, yet it must land in [System]: the expected bytes have UserName
    // above the [Base] header.
    QVERIFY(ini.writeString("System", "UserName", "admin"));
    QCOMPARE(readAll(ini.path()),
             QByteArray("[System]\r\nLanguage=0\r\nUserName=admin\r\n[Base]\r\nAddrType=-1\r\n"));
    // The defaults here and in the next check differ from the stored values, so a failed look-up
    // cannot pass for a hit.
    QCOMPARE(ini.readInteger("base", "addrtype", 5), -1);
    QCOMPARE(ini.readBool("SYSTEM", "language", true), false);
}

void TestIniFile::readsCodePage936Files() {
    QTemporaryDir dir;
    const QString path = dir.filePath("program.ini");
    const QString name = QString::fromUtf8("串口服务器");
    writeAll(path, "[Base]\r\nModName=" + platform::toCp936(name) + "\r\n");

    IniFile ini(path);
    QCOMPARE(ini.readString("Base", "ModName", ""), name);
    // The untouched line keeps its code page; the new one is UTF-8.
    QVERIFY(ini.writeString("Base", "Id", "2"));
    QCOMPARE(ini.readString("Base", "ModName", ""), name);
    QCOMPARE(readAll(path), "[Base]\r\nModName=" + platform::toCp936(name) + "\r\nId=2\r\n");
    // Once its value changes, the line is written anew in UTF-8 and its code page 936 bytes are
    // gone.
    QVERIFY(ini.writeString("Base", "ModName", QString::fromUtf8("网关")));
    QCOMPARE(readAll(path), QByteArray("[Base]\r\nModName=网关\r\nId=2\r\n"));
}

// One line in another code page (a comment added by hand) must not turn the rest of the
// file, written by the program in UTF-8, into code page 936; and a save leaves every line
// it does not change as it was, byte for byte.
void TestIniFile::readsAndKeepsEachLineInItsOwnCodePage() {
    QTemporaryDir dir;
    const QString path = dir.filePath("program.ini");
    const QByteArray gbkComment =
        "; " + platform::toCp936(QString::fromUtf8("机房二楼的模块")) + "\r\n";
    // E9 followed by a space is not valid UTF-8, so this line takes the fallback although it is
    // not code page 936 text either. It must still come through a save with its own bytes.
    const QByteArray latin1Line = "Note=caf\xE9 cr\xE8me\r\n";
    const QByteArray before = gbkComment + "[Base]\r\nModName=中文模块\r\n" + latin1Line +
                              "Site=" + platform::toCp936(QString::fromUtf8("机房")) +
                              "\r\nId=1\r\n";
    writeAll(path, before);

    IniFile ini(path);
    QCOMPARE(ini.readString("Base", "ModName", ""), QString::fromUtf8("中文模块"));
    QCOMPARE(ini.readString("Base", "Site", ""), QString::fromUtf8("机房"));
    QVERIFY(ini.writeInteger("Base", "Id", 2));
    // Built from the original bytes, in which Id=1 occurs once, so everything except that one
    // digit has to match across all the encodings.
    QByteArray expected = before;
    expected.replace("Id=1", "Id=2");
    QCOMPARE(readAll(path), expected);
    QCOMPARE(ini.readString("Base", "ModName", ""), QString::fromUtf8("中文模块"));

    // A value written again as it was is no change: the line keeps its code page.
    QVERIFY(ini.writeString("Base", "Site", QString::fromUtf8("机房")));
    QCOMPARE(readAll(path), expected);
}

void TestIniFile::keepsByteOrderMark() {
    QTemporaryDir dir;
    const QString path = dir.filePath("program.ini");
    writeAll(path, "\xEF\xBB\xBF[System]\r\nLanguage=1\r\n");
    IniFile ini(path);
    // The mark stands directly before the first header. Kept as part of the line, it would hide
    // [System] and the default 7 would come back.
    QCOMPARE(ini.readInteger("System", "Language", 7), 1);
    QVERIFY(ini.writeInteger("System", "Language", 0));
    QCOMPARE(readAll(path), QByteArray("\xEF\xBB\xBF[System]\r\nLanguage=0\r\n"));
}

void TestIniFile::survivesJunk() {
    QTemporaryDir dir;
    const QString path = dir.filePath("program.ini");
    QByteArray junk;
    // 151 is odd, so the formula runs through all 256 byte values in every 256 steps, NUL, CR and
    // LF among them. The junk is the same on each run, so a failure can be repeated.
    for (int i = 0; i < 4096; ++i)
        junk.append(char((i * 151 + 7) & 0xFF));
    // Adds a very long line of opening brackets with no closing one, and a very long value. The
    // whole stays well below a mebibyte, so the write further down is not refused for size.
    writeAll(path, junk + "\n" + QByteArray(100000, '[') +
                       "\n[Base]\nId=" + QByteArray(100000, '7') + "\nIdType=3\n");
    IniFile ini(path);
    QCOMPARE(ini.readString("Base", "IdType", ""), QString("3"));
    QCOMPARE(ini.readString("Base", "Id", "").size(), platform::MaxProfileValueLength);
    // The value is cut to 2047 sevens, still far outside the 32-bit range, so the default 1 is
    // returned.
    QCOMPARE(ini.readInteger("Base", "Id", 1), 1);
    QVERIFY(ini.writeString("Base", "IdType", "4"));
    QCOMPARE(ini.readString("Base", "IdType", ""), QString("4"));
}

void TestIniFile::oversizedFileIsReadInPartAndNotRewritten() {
    QTemporaryDir dir;
    const QString path = dir.filePath("program.ini");
    // The two-mebibyte comment line pushes [Base] beyond the part that is read, while [System]
    // stays within it.
    const QByteArray content = "[System]\r\nSearchPort=1902\r\n; " +
                               QByteArray(qsizetype{2} * 1024 * 1024, 'x') +
                               "\r\n[Base]\r\nId=5\r\n";
    writeAll(path, content);
    IniFile ini(path);
    QCOMPARE(ini.readInteger("System", "SearchPort", 0), 1902);
    // The file says 5, but that line lies past the first mebibyte, so the key counts as missing.
    QCOMPARE(ini.readString("Base", "Id", "1"), QString("1"));
    // Saving from a partial read would lose everything after the first mebibyte, so the write has
    // to be refused.
    QVERIFY(!ini.writeString("Base", "Id", "6"));
    QVERIFY2(ini.errorString().contains("too large"), qPrintable(ini.errorString()));
    QCOMPARE(readAll(path), content);
}

void TestIniFile::failedWriteKeepsFileAndSaysWhy() {
    QTemporaryDir dir;
    const QString path = dir.filePath("program.ini");
    writeAll(path, "[System]\r\nLanguage=1\r\n");
    // Declared after dir and so destroyed before it: the folder is writable again by the time
    // QTemporaryDir removes it.
    ReadOnlyFolder readOnly(dir.path());
    if (!readOnly.ok())
        QSKIP("cannot make a folder read-only here");

    IniFile ini(path);
    // For an ordinary user the file itself is still writable; only the folder is not. The write
    // must fail all the same, without falling back to changing the file in place.
    QVERIFY(!ini.writeInteger("System", "Language", 0));
    QVERIFY2(ini.errorString().startsWith(path), qPrintable(ini.errorString()));
    QCOMPARE(readAll(path), QByteArray("[System]\r\nLanguage=1\r\n"));
}

void TestIniFile::fullDiskKeepsFileAndSaysWhy() {
    QTemporaryDir dir;
    FullDisk disk(dir.path());
    QRV_REQUIRE_MOUNTED(disk);
    const QString path = dir.filePath("program.ini");
    QByteArray content = "[System]\r\n";
    // The loop stops at the first size of 1215 or more: 10 bytes of header, ten lines of 17 bytes
    // and 58 of 18 make 1224, ending with Key67.
    for (int i = 0; content.size() < 1215; ++i)
        content += "Key" + QByteArray::number(i) + "=some value\r\n";
    // The file has to be written before the disk is filled, while there is still room for it.
    writeAll(path, content);
    QVERIFY(disk.fill());

    IniFile ini(path);
    QVERIFY(!ini.writeString("Base", "ModName", "QRV-NETSER-K3X"));
    QVERIFY(ini.failure());
    QCOMPARE(ini.failure()->errorNumber, ENOSPC);
    QVERIFY2(ini.errorString().startsWith(path), qPrintable(ini.errorString()));
    QCOMPARE(readAll(path), content);
    // Hidden files are listed too, so that a temporary file left behind by the failed save would
    // show up whatever its name.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({"filler", "program.ini"}));
}

void TestIniFile::fifoReadsAsMissingAndIsNotWritten() {
    QTemporaryDir dir;
    const QString path = dir.filePath("program.ini");
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here, so a
    // plain open would hang the test.
    QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    IniFile ini(path);
    QCOMPARE(ini.readInteger("System", "SearchPort", 1901), 1901);
    QVERIFY(!ini.writeInteger("System", "SearchPort", 1902));
    QVERIFY2(ini.errorString().contains("not a regular file"), qPrintable(ini.errorString()));
    // A replace by renaming would have put a regular file in the FIFO's place.
    QVERIFY(QFileInfo(path).isFile() == false);
}

void TestIniFile::batchGivesTheBytesOfSingleWrites_data() {
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("before");

    QTest::newRow("no file") << false << QByteArray();
    QTest::newRow("empty file") << true << QByteArray();
    QTest::newRow("comments and other sections")
        << true
        << QByteArray("; kept by hand\r\n[Other]\r\nx=1\r\n\r\n[System]\r\nLanguage=1 ; note\r\n"
                      "\r\n[Base]\r\nId=2\r\n");
    QTest::newRow("lower-case sections")
        << true << QByteArray("[system]\r\nlanguage=1\r\n[base]\r\nmodname=x\r\n");
    QTest::newRow("quoted values")
        << true << QByteArray("[Base]\r\nModName=\" a \"\r\nNote='x'\r\n");
    // The last line has no end of its own, so an appended key must not be joined to Language=1.
    QTest::newRow("LF and no last line end") << true << QByteArray("[System]\nLanguage=1");
    QTest::newRow("byte-order mark")
        << true << QByteArray("\xEF\xBB\xBF[System]\r\nLanguage=1\r\n");
    QTest::newRow("code page 936")
        << true
        << "[Base]\r\nModName=" + platform::toCp936(QString::fromUtf8("串口服务器")) + "\r\n";
    // The first match wins for both: the second Language line stays, and SearchPort is added to
    // the first [System] although the second one has it.
    QTest::newRow("repeated section and key")
        << true
        << QByteArray("[System]\r\nLanguage=1\r\nLanguage=2\r\n[System]\r\nSearchPort=5\r\n");
    // Single writes read their own output again before each next write, while a batch splits the
    // text once. Odd line ends would show any difference in how the two split lines.
    QTest::newRow("stray CR") << true << QByteArray("[System]\r\rLanguage=1\r\r\n");
}

void TestIniFile::batchGivesTheBytesOfSingleWrites() {
    QFETCH(bool, exists);
    QFETCH(QByteArray, before);
    // The order matters, since Language and ModName are written twice and the later value must
    // win. Starting with no file, the result is [System] with Language=0 and SearchPort=1902,
    // [Base] with ModName and Note, then [Port0] with BaudRate0=11 and Lines=a b.
    const QList<QStringList> writes = {{"System", "Language", "1"},
                                       {"system", "SearchPort", "1902"},
                                       {"Base", "ModName", " spaced "},
                                       {"Base", "Note", "\"quoted\""},
                                       {"Port0", "BaudRate0", "11"},
                                       {"System", "Language", "0"},
                                       {"BASE", "modname", QString::fromUtf8("串口")},
                                       {"Port0", "Lines", "a\r\nb"}};
    QTemporaryDir dir;
    IniFile oneByOne(dir.filePath("single.ini"));
    IniFile batched(dir.filePath("batch.ini"));
    if (exists) {
        writeAll(oneByOne.path(), before);
        writeAll(batched.path(), before);
    }
    platform::IniBatch batch;
    for (const QStringList& write : writes) {
        QVERIFY(oneByOne.writeString(write[0], write[1], write[2]));
        batch.writeString(write[0], write[1], write[2]);
    }
    QVERIFY(batched.apply(batch));
    // The two files are compared with each other, so a new row needs no expected bytes.
    QCOMPARE(readAll(batched.path()), readAll(oneByOne.path()));
}

void TestIniFile::batchThatChangesNothingLeavesTheFile() {
    QTemporaryDir dir;
    IniFile file(dir.filePath("same.ini"));
    // The lines already end in CR LF. With bare LF, the batch would change bytes by converting
    // them, and the file would be replaced.
    const QByteArray before = "; note\r\n[System]\r\nLanguage=1\r\nSearchPort=1902\r\n";
    writeAll(file.path(), before);
    // Started after the file is written, so that its creation is not counted.
    FileAccessCounter counter(dir.path(), "same.ini");
    if (!counter.ok())
        QSKIP("cannot watch the folder here");
    platform::IniBatch same;
    same.writeString("System", "SearchPort", "1902");
    same.writeString("system", "Language", "1");
    QVERIFY(file.apply(same));
    // Opens are not checked, because apply has to read the file to learn that nothing changes.
    // Taking the counts also clears them for the second half.
    const FileAccessCounter::Counts untouched = counter.take();
    QCOMPARE(untouched.replacements, 0);
    QCOMPARE(untouched.writesInPlace, 0);
    QCOMPARE(readAll(file.path()), before);

    platform::IniBatch changed;
    changed.writeString("System", "SearchPort", "1903");
    QVERIFY(file.apply(changed));
    // Only events under the name same.ini count, so a temporary file with another name does not
    // add to the one expected replacement.
    QCOMPARE(counter.take().replacements, 1);
    QVERIFY(readAll(file.path()).contains("SearchPort=1903"));
}

// Runs the tests under QCoreApplication, so no display is needed. The .moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_IniFile.moc"
