// Files stay beside a writable executable and move to the user's folder otherwise.
#include "ProgramFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using platform::ProgramFolders;

namespace {

// An empty file is enough, because the lookups test only for existence. The parent folder must
// already exist.
void touch(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

// The first slot uses made-up folders with fixed answers about writing; the second runs the real
// probe on disk.
class TestProgramFiles : public QObject {
    Q_OBJECT
private slots:
    void foldersAndShippedFiles() {
        QTemporaryDir root;
        // The installed member is not given and stays false.
        const ProgramFolders portable{root.filePath("bin"), root.filePath("config/prog"),
                                      root.filePath("share/prog"),
                                      [](const QString&) { return true; }};
        // This copy only loses write access, while installedAsRoot only gains the flag, so each
        // half of the condition in programFilesDir is tested separately.
        ProgramFolders installed = portable;
        installed.isWritable = [](const QString&) { return false; };
        QDir(root.path()).mkpath("share/prog");
        QDir(root.path()).mkpath("bin");

        ProgramFolders installedAsRoot = portable;
        installedAsRoot.installed = true;

        QCOMPARE(platform::programFilesDir(portable), root.filePath("bin"));
        QCOMPARE(platform::programFilesDir(installed), root.filePath("config/prog"));
        QCOMPARE(platform::programFilesDir(installedAsRoot), root.filePath("config/prog"));
        // The folder was not made by this test; programFilesDir created it, and the touch in
        // config/prog below relies on that.
        QVERIFY(QDir(root.filePath("config/prog")).exists());

        // Nothing anywhere: the program's own folder, where it may write one.
        QCOMPARE(platform::shippedFile(installed, "lang.txt"),
                 root.filePath("config/prog/lang.txt"));
        touch(root.filePath("share/prog/lang.txt"));
        QCOMPARE(platform::shippedFile(installed, "lang.txt"),
                 root.filePath("share/prog/lang.txt"));
        // Now both copies exist, and the user's own must win.
        touch(root.filePath("config/prog/lang.txt"));
        QCOMPARE(platform::shippedFile(installed, "lang.txt"),
                 root.filePath("config/prog/lang.txt"));
    }

    void realProbeSeesAWritableFolder() {
        QTemporaryDir dir;
        ProgramFolders folders = platform::currentProgramFolders("prog");
        QVERIFY(folders.isWritable(dir.path()));
        // Opening the probe must fail here, since it does not create missing folders.
        QVERIFY(!folders.isWritable(dir.filePath("missing/deeper")));
    }
};

// This main creates a QCoreApplication, which applicationDirPath needs, without requiring a
// display.
QTEST_GUILESS_MAIN(TestProgramFiles)
#include "tst_programfiles.moc"
