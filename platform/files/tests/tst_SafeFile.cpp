/*
 * Checks what is left on disk after writes that succeed, fail or are abandoned. Failures come
 * either from a FullDisk mounted on the test's folder or from the injected fault, which needs no
 * mount. The tests compare the file's exact bytes and often list the folder too, since a forgotten
 * temporary file would show only there. The write functions return the failure, so QVERIFY(!...)
 * expects success and QVERIFY(failure) expects an error.
 */
#include "FullDisk.h"
#include "SafeFile.h"
#include "TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

using platform::FaultStep;

namespace {

// A settings file of the size the programs keep.
QByteArray oldSettings() {
    // Each key carries the length so far: the header has 10 bytes, so the first lines are Key10
    // and then, 13 bytes later, Key23. Each call builds the same bytes, so the result also serves
    // as the expected content.
    QByteArray bytes = "[System]\r\n";
    while (bytes.size() < 1215)
        bytes += "Key" + QByteArray::number(bytes.size()) + "=value\r\n";
    return bytes;
}

QStringList filesIn(const QString& dir) {
    // Hidden and System bring in dot files and FIFOs as well, so leftovers are not overlooked;
    // sorting by name lets the lists be compared as a whole.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

mode_t modeOf(const QString& path) {
    struct stat info {};
    // 0 stands for a file that cannot be examined, which matches none of the modes expected below.
    return stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}

// The fault holds for the whole process, and a failing QVERIFY returns early from the test
// function. Clearing it in a destructor keeps it out of the next test on that path too.
struct FaultReset {
    ~FaultReset() { platform::setFileFaultForTesting(0); }
};

} // namespace

class TestSafeFile : public QObject {
    Q_OBJECT

private slots:
    void fullDiskKeepsOldFile();
    void fullDiskKeepsOldLogLines();
    void failuresKeepOldFile_data();
    void failuresKeepOldFile();
    void replacementInPiecesIsInPlaceOnlyAfterCommit();
    void appendingFileCutsBackAFailedRecord();
    void failedAppendCutsBack_data();
    void failedAppendCutsBack();
    void replaceKeepsModeAndWritesThroughLinks();
    void createOnceKeepsFileThatIsThere();
    void readsOnlyRegularFiles_data();
    void readsOnlyRegularFiles();
    void readStopsAtLimit();
};

void TestSafeFile::fullDiskKeepsOldFile() {
    QTemporaryDir dir;
    // Declared after dir and so destroyed before it, while the folder still exists.
    FullDisk disk(dir.path());
    QRV_REQUIRE_MOUNTED(disk);
    const QString path = dir.filePath(QStringLiteral("program.ini"));
    QVERIFY(!platform::replaceFile(path, oldSettings()));
    QVERIFY(disk.fill());

    // The new content differs from the old by one line, so a file that had been replaced would not
    // pass the comparison below.
    const auto failure = platform::replaceFile(path, oldSettings() + "More=1\r\n");
    QVERIFY(failure);
    QCOMPARE(failure->errorNumber, ENOSPC);
    QCOMPARE(failure->path, path);
    QVERIFY(!failure->reason.isEmpty());
    QCOMPARE(testfiles::readAll(path), oldSettings());
    QCOMPARE(filesIn(dir.path()), QStringList({"filler", "program.ini"}));
}

void TestSafeFile::fullDiskKeepsOldLogLines() {
    QTemporaryDir dir;
    FullDisk disk(dir.path());
    QRV_REQUIRE_MOUNTED(disk);
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    QVERIFY(!platform::appendToFile(path, "first line\r\n"));
    QVERIFY(disk.fill());

    // Part of these 8194 bytes may reach the file before the disk is full; the comparison below
    // shows that such a part is cut off again.
    const auto failure = platform::appendToFile(path, QByteArray(8192, 'y') + "\r\n");
    QVERIFY(failure);
    QCOMPARE(failure->errorNumber, ENOSPC);
    QCOMPARE(testfiles::readAll(path), QByteArray("first line\r\n"));
}

void TestSafeFile::failuresKeepOldFile_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<FaultStep>("step");
    // The Write rows fail before any byte is written. The Sync rows fail with the new content
    // already complete in the temporary file, which still must not be put in place.
    QTest::newRow("disk full while writing") << ENOSPC << FaultStep::Write;
    QTest::newRow("quota while writing") << EDQUOT << FaultStep::Write;
    QTest::newRow("I/O error while writing") << EIO << FaultStep::Write;
    QTest::newRow("disk full on flush") << ENOSPC << FaultStep::Sync;
    QTest::newRow("I/O error on flush") << EIO << FaultStep::Sync;
}

void TestSafeFile::failuresKeepOldFile() {
    QFETCH(int, error);
    QFETCH(FaultStep, step);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("setting.ini"));
    testfiles::writeAll(path, oldSettings());
    const FaultReset reset;
    platform::setFileFaultForTesting(error, step);

    const auto failure = platform::replaceFile(path, "[TCPIP]\r\n");
    QVERIFY(failure);
    QCOMPARE(failure->errorNumber, error);
    QCOMPARE(testfiles::readAll(path), oldSettings());
    QCOMPARE(filesIn(dir.path()), QStringList{"setting.ini"});
    // A file that was not there before is not made either.
    QVERIFY(platform::createFileOnce(dir.filePath(QStringLiteral("secret.key")), "k", 0600));
    QCOMPARE(filesIn(dir.path()), QStringList{"setting.ini"});
}

// Until the commit the old file is what others read; a replacement dropped halfway
// leaves it and nothing else.
void TestSafeFile::replacementInPiecesIsInPlaceOnlyAfterCommit() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.log"));
    testfiles::writeAll(path, "old");
    {
        platform::FileReplacement dropped(path);
        QVERIFY(!dropped.write("never "));
        QVERIFY(!dropped.write("seen"));
        // The old file and the temporary one; the latter goes when dropped leaves this block.
        QCOMPARE(filesIn(dir.path()).size(), 2);
    }
    QCOMPARE(testfiles::readAll(path), QByteArray("old"));
    QCOMPARE(filesIn(dir.path()), QStringList{"saved.log"});

    platform::FileReplacement replacement(path);
    QVERIFY(!replacement.write("first "));
    QVERIFY(!replacement.write("second"));
    // Both pieces are written by now, but only to the temporary file.
    QCOMPARE(testfiles::readAll(path), QByteArray("old"));
    QVERIFY(!replacement.commit());
    QCOMPARE(testfiles::readAll(path), QByteArray("first second"));
    QCOMPARE(filesIn(dir.path()), QStringList{"saved.log"});
}

// A record of several parts that the disk runs out of halfway is cut back off whole,
// its first parts too; the file stays open for the next record.
void TestSafeFile::appendingFileCutsBackAFailedRecord() {
    QTemporaryDir dir;
    FullDisk disk(dir.path());
    QRV_REQUIRE_MOUNTED(disk);
    const QString path = dir.filePath(QStringLiteral("received.log"));
    platform::AppendingFile file;
    QVERIFY(!file.open(path));
    QVERIFY(!file.append({"one ", "record\r\n"}));

    const auto failure =
        file.append({"start of a record ", QByteArray(qsizetype{256} * 1024, 'x')});
    QVERIFY(failure);
    QCOMPARE(failure->errorNumber, ENOSPC);
    QCOMPARE(failure->path, path);
    QCOMPARE(testfiles::readAll(path), QByteArray("one record\r\n"));
    // Succeeds on the same descriptor without a new open(), right behind the 12 bytes of the first
    // record.
    QVERIFY(!file.append({"two\r\n"}, true));
    QCOMPARE(testfiles::readAll(path), QByteArray("one record\r\ntwo\r\n"));

    QVERIFY(QFile::remove(path) && mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    // A returned failure is expected here. Nobody reads from the FIFO, so an open that blocked
    // would hang the test.
    QVERIFY(file.open(path));
    QVERIFY(!file.isOpen());
}

void TestSafeFile::failedAppendCutsBack_data() {
    // The same five faults apply to appending.
    failuresKeepOldFile_data();
}

void TestSafeFile::failedAppendCutsBack() {
    QFETCH(int, error);
    QFETCH(FaultStep, step);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    testfiles::writeAll(path, "----\r\n");
    const FaultReset reset;
    platform::setFileFaultForTesting(error, step);

    // In the Sync rows the line has been written in full before the flush fails, so the cut really
    // shortens the file; in the Write rows the file has not grown.
    QVERIFY(platform::appendToFile(path, "192.168.0.7 : 00 0102030405\r\n"));
    QCOMPARE(testfiles::readAll(path), QByteArray("----\r\n"));
    platform::setFileFaultForTesting(0);
    // Shows that the file is still usable and that the new line starts at the old end.
    QVERIFY(!platform::appendToFile(path, "next\r\n"));
    QCOMPARE(testfiles::readAll(path), QByteArray("----\r\nnext\r\n"));
}

void TestSafeFile::replaceKeepsModeAndWritesThroughLinks() {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("real.ini"));
    const QString link = dir.filePath(QStringLiteral("program.ini"));
    testfiles::writeAll(target, "old");
    // 0600 differs from what a new file would get by default, so the check below can tell a kept
    // mode from a fresh one.
    QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(QFile::link(target, link));

    QVERIFY(!platform::replaceFile(link, "new"));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(testfiles::readAll(target), QByteArray("new"));
    QCOMPARE(modeOf(target), mode_t{0600});

    // Fixes the umask so that the result can be known: 0666 less 022 is 0644. It belongs to the
    // whole process, so the old one is put back.
    const mode_t mask = umask(022);
    QVERIFY(!platform::replaceFile(dir.filePath(QStringLiteral("new.ini")), "x"));
    umask(mask);
    QCOMPARE(modeOf(dir.filePath(QStringLiteral("new.ini"))), mode_t{0644});
}

void TestSafeFile::createOnceKeepsFileThatIsThere() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("secret.key"));
    QVERIFY(!platform::createFileOnce(path, "first", 0600));
    // Reports success although "second" is not stored; the file made first wins.
    QVERIFY(!platform::createFileOnce(path, "second", 0600));
    QCOMPARE(testfiles::readAll(path), QByteArray("first"));
    QCOMPARE(modeOf(path), mode_t{0600});
    QCOMPARE(filesIn(dir.path()), QStringList{"secret.key"});
}

void TestSafeFile::readsOnlyRegularFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("folder") << "folder";
    QTest::newRow("device") << "device";
    QTest::newRow("missing") << "missing";
}

void TestSafeFile::readsOnlyRegularFiles() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("lang.txt"));
    if (kind == QLatin1String("fifo"))
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(path));
    else if (kind == QLatin1String("device"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));

    QElapsedTimer clock;
    clock.start();
    platform::FileFailure failure;
    // For the FIFO, a blocking open would wait for a writer that does not come. The device is
    // reached through a link to /dev/zero, which has no end, so without the type check the read
    // would succeed with zeros up to the limit.
    QVERIFY(!platform::readRegularFile(path, platform::MaxLanguageFileBytes, &failure));
    QVERIFY(clock.elapsed() < 5000);
    QCOMPARE(failure.path, path);
    QVERIFY(!failure.reason.isEmpty());
}

void TestSafeFile::readStopsAtLimit() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("program.ini"));
    testfiles::writeAll(path, QByteArray(200000, 'a'));
    // The limit falls inside the third chunk of 65536 bytes, so the last read must be shortened. A
    // failed read would count as size 0 and not match.
    QCOMPARE(platform::readRegularFile(path, 150000).value_or(QByteArray()).size(), 150000);
    QCOMPARE(platform::readRegularFile(path, 1 << 20).value_or(QByteArray()).size(), 200000);
    testfiles::writeAll(path, QByteArray());
    const auto empty = platform::readRegularFile(path, 10);
    // An empty file is a successful read: the optional holds an empty array, which callers can
    // tell from nullopt.
    QVERIFY(empty && empty->isEmpty());
}

QTEST_GUILESS_MAIN(TestSafeFile)
#include "tst_SafeFile.moc"
