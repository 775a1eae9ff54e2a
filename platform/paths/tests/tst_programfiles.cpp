// Files stay beside a writable executable and move to the user's folder otherwise,
// starting from the copies beside the executable.
#include "ProgramFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using platform::ProgramFolders;

namespace {

// An empty file is enough, because the lookups test only for existence. The parent folder must
// already exist.
void touch(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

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

    // The settings beside a program whose folder the user cannot write start the user's
    // copy; from then on the user's copy wins.
    void besideFilesSeedTheUserCopyOnce() {
        QTemporaryDir root;
        QDir(root.path()).mkpath("bin");
        const ProgramFolders readOnly{root.filePath("bin"), root.filePath("config/prog"),
                                      root.filePath("share/prog"),
                                      [](const QString&) { return false; }};
        write(root.filePath("bin/program.ini"), "[System]\r\nLanguage=1\r\n");
        write(root.filePath("bin/lang.txt"), "lang_Main_Title|a|b\r\n");
        QCOMPARE(mkfifo(QFile::encodeName(root.filePath("bin/fifo.ini")).constData(), 0600), 0);

        const QList<platform::FileFailure> failures =
            platform::seedUserFiles(readOnly, {"program.ini", "lang.txt", "fifo.ini", "none"});
        QCOMPARE(failures.size(), 1);
        QCOMPARE(failures[0].path, root.filePath("bin/fifo.ini"));
        QCOMPARE(read(root.filePath("config/prog/program.ini")),
                 QByteArray("[System]\r\nLanguage=1\r\n"));
        QCOMPARE(read(root.filePath("config/prog/lang.txt")),
                 QByteArray("lang_Main_Title|a|b\r\n"));
        QVERIFY(!QFile::exists(root.filePath("config/prog/fifo.ini")));
        QVERIFY(!QFile::exists(root.filePath("config/prog/none")));

        write(root.filePath("config/prog/program.ini"), "[System]\r\nLanguage=0\r\n");
        write(root.filePath("bin/program.ini"), "[System]\r\nLanguage=2\r\n");
        QVERIFY(platform::seedUserFiles(readOnly, {"program.ini"}).isEmpty());
        QCOMPARE(read(root.filePath("config/prog/program.ini")),
                 QByteArray("[System]\r\nLanguage=0\r\n"));
    }

    // A copy that keeps its files beside itself has nothing to seed.
    void portableCopySeedsNothing() {
        QTemporaryDir root;
        QDir(root.path()).mkpath("bin");
        const ProgramFolders portable{root.filePath("bin"), root.filePath("config/prog"),
                                      root.filePath("share/prog"),
                                      [](const QString&) { return true; }};
        write(root.filePath("bin/program.ini"), "[System]\r\n");
        QVERIFY(platform::seedUserFiles(portable, {"program.ini"}).isEmpty());
        QVERIFY(!QFile::exists(root.filePath("config/prog/program.ini")));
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
