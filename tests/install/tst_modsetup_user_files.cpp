// An installed modsetup whose folder cannot be written keeps setting.ini in the user's
// configuration folder and reads it back from there, with the lang.txt the install ships;
// the setting.ini and lang.txt lying beside the program start the user's copies.
#include "FakeDesktop.h"
#include "Form1.h"
#include "FormControls.h"
#include "ProgramFiles.h"
#include "ReadOnlyFolder.h"
#include "SerialPort.h"
#include "StartFiles.h"
#include "TestFiles.h"
#include "VirtualLan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <memory>

namespace {

// bin/, share/modsetup/ with the shipped lang.txt, and the user's config/modsetup/.
struct InstalledLayout {
    // The config folder is deliberately not made here: a setting.ini found in it later shows that
    // the program created the folder itself.
    InstalledLayout() {
        QDir().mkpath(bin);
        QDir().mkpath(share);
        // QFile::copy needs the share folder to exist already. Its result is not checked; a failed
        // copy shows up later as an InstalledWindow without a form.
        QFile::copy(QStringLiteral(SHIPPED_LANG_FILE), QDir(share).filePath("lang.txt"));
    }

    // Starts from the real folders of the running process and replaces three of them, so any other
    // field keeps its real value.
    platform::ProgramFolders folders() const {
        platform::ProgramFolders folders = platform::currentProgramFolders("modsetup");
        folders.executableDir = bin;
        folders.sharedDataDir = share;
        folders.userConfigDir = config;
        return folders;
    }

    // Must stay the first member: the initializers below build their paths from it. Its destructor
    // removes the whole tree, so the layout has to outlive the windows using it.
    QTemporaryDir root;
    QString bin = root.filePath("bin");
    QString share = root.filePath("share/modsetup");
    QString config = root.filePath("config/modsetup");
};

// The window wired as the program does it: its files from startFiles.
struct InstalledWindow {
    // Leaves form null when no lang.txt could be loaded. moduleIp() and log() dereference form
    // unchecked, so a test must verify it first.
    explicit InstalledWindow(const platform::ProgramFolders& folders) {
        modsetup::StartFiles files = modsetup::startFiles(folders);
        auto lang = modsetup::loadlangAtStart(files.langDir);
        if (!lang)
            return;
        form = std::make_unique<modsetup::Form1>(modsetup::Form1::Services{
            .network = lan.addHost(platform::Ipv4Address(QStringLiteral("192.168.0.100"))),
            .serialPort = *serialPort,
            .programDir = files.programDir,
            .lang = std::move(*lang),
            .noticeIcon = nullptr,
            .clock = nullptr,
            .logoFile = QString(),
            .comDevice = QString(),
            .notCopied = files.notCopied,
        });
    }
    QLineEdit* moduleIp() const {
        return form->findChild<QLineEdit*>(
            modsetup::elementName(modsetup::control::Textsets, modsetup::ModuleIpBox));
    }
    QString log() const {
        return form->findChild<QPlainTextEdit*>(modsetup::control::Text_log)->toPlainText();
    }

    // The form is built from lan and serialPort, so it is declared after them and destroyed before
    // them.
    platform::VirtualLan lan;
    std::unique_ptr<platform::SerialPort> serialPort = platform::createSerialPort();
    std::unique_ptr<modsetup::Form1> form;
};

} // namespace

class TstModsetupUserFiles : public QObject {
    Q_OBJECT

private slots:
    void settingsAreKeptInTheUserFolderWhenTheInstallIsReadOnly();
    void filesBesideTheProgramStartTheUserCopies();
    void aFileBesideThatCannotBeCopiedIsLogged_data();
    void aFileBesideThatCannotBeCopiedIsLogged();
};

void TstModsetupUserFiles::settingsAreKeptInTheUserFolderWhenTheInstallIsReadOnly() {
    platform::FakeDesktop desktop;
    InstalledLayout layout;
    // Declared after layout, so it is destroyed before the temporary tree is removed.
    ReadOnlyFolder readOnlyBin(layout.bin);
    if (!readOnlyBin.ok())
        QSKIP("the install folder cannot be made read-only here");
    const platform::ProgramFolders folders = layout.folders();

    {
        // The block destroys the first window before the second is built. The two share no object
        // but the folder paths, so the address can come back only through a file.
        InstalledWindow window(folders);
        QVERIFY2(window.form, "the shipped lang.txt was not read");
        window.moduleIp()->setText(QStringLiteral("10.1.2.3"));
        window.form->close();
    }
    QVERIFY(QFile::exists(QDir(layout.config).filePath("setting.ini")));
    QVERIFY(!QFile::exists(QDir(layout.bin).filePath("setting.ini")));

    InstalledWindow again(folders);
    QVERIFY(again.form);
    QCOMPARE(again.moduleIp()->text(), QStringLiteral("10.1.2.3"));
    QVERIFY(desktop.messages.isEmpty());
}

// An administrator's setting.ini and lang.txt beside the program are what the first
// start reads; from then on the user's copy wins.
void TstModsetupUserFiles::filesBesideTheProgramStartTheUserCopies() {
    platform::FakeDesktop desktop;
    InstalledLayout layout;
    QFile::copy(QStringLiteral(SHIPPED_LANG_FILE), QDir(layout.bin).filePath("lang.txt"));
    // Both files must be in place before the folder becomes read-only below.
    testfiles::writeAll(QDir(layout.bin).filePath("setting.ini"),
                        "[TCPIP]\r\nLANG=2\r\ntext0=10.9.8.7\r\n");
    // With the shipped copy gone, the lang.txt beside the program is the only one left, so a form
    // that exists proves it was read.
    QFile::remove(QDir(layout.share).filePath("lang.txt"));
    ReadOnlyFolder readOnlyBin(layout.bin);
    if (!readOnlyBin.ok())
        QSKIP("the install folder cannot be made read-only here");
    const platform::ProgramFolders folders = layout.folders();

    {
        InstalledWindow window(folders);
        QVERIFY2(window.form, "lang.txt beside the program was not read");
        QCOMPARE(window.moduleIp()->text(), QStringLiteral("10.9.8.7"));
        // Checked while the window is still open: the copy is made at the start, not on closing.
        QVERIFY(QFile::exists(QDir(layout.config).filePath("lang.txt")));
        window.moduleIp()->setText(QStringLiteral("10.1.2.3"));
        window.form->close();
    }
    InstalledWindow again(folders);
    QVERIFY(again.form);
    QCOMPARE(again.moduleIp()->text(), QStringLiteral("10.1.2.3"));
    QVERIFY(desktop.messages.isEmpty());
}

// The language column becomes the LANG value in setting.ini: 1 gives a Chinese log, 2 an English
// one.
void TstModsetupUserFiles::aFileBesideThatCannotBeCopiedIsLogged_data() {
    QTest::addColumn<QByteArray>("language");
    QTest::addColumn<QString>("notCopiedText");
    QTest::newRow("Chinese") << QByteArray("1") << QStringLiteral("未能复制到用户文件夹");
    QTest::newRow("English") << QByteArray("2")
                             << QStringLiteral("could not be copied to your folder");
}

// lang.txt beside the program is a pipe: the window starts with the shipped texts, and its
// log says, in the window's language, which file was not copied where, why, and that the
// program starts from its defaults.
void TstModsetupUserFiles::aFileBesideThatCannotBeCopiedIsLogged() {
    QFETCH(QByteArray, language);
    QFETCH(QString, notCopiedText);
    platform::FakeDesktop desktop;
    InstalledLayout layout;
    const QString pipe = QDir(layout.bin).filePath("lang.txt");
    // A pipe exists but has no content to copy, and a plain open for reading would block, as
    // nothing ever writes to it.
    QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    testfiles::writeAll(QDir(layout.bin).filePath("setting.ini"),
                        "[TCPIP]\r\nLANG=" + language + "\r\n");
    ReadOnlyFolder readOnlyBin(layout.bin);
    if (!readOnlyBin.ok())
        QSKIP("the install folder cannot be made read-only here");

    InstalledWindow window(layout.folders());
    // The form exists only if loading fell back to the lang.txt in the share folder.
    QVERIFY2(window.form, "the shipped lang.txt was not read");
    const QString log = window.log();
    QVERIFY2(log.contains(notCopiedText), qPrintable(log));
    QVERIFY2(log.contains(pipe), qPrintable(log));
    QVERIFY2(log.contains(layout.config), qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("not a regular file")), qPrintable(log));
    // The failed copy must not leave an empty or partial lang.txt, which a later start could take
    // for the user's own.
    QVERIFY(!QFile::exists(QDir(layout.config).filePath("lang.txt")));
    // The failure belongs in the log alone; no message box may interrupt the start.
    QVERIFY(desktop.messages.isEmpty());
}

// The class is declared in a .cpp file, so its moc output has to be included here, after the
// declaration.
QTEST_MAIN(TstModsetupUserFiles)
#include "tst_modsetup_user_files.moc"
