// An installed modsetup whose folder cannot be written keeps setting.ini in the user's
// configuration folder and reads it back from there, with the lang.txt the install ships.
#include "FakeDesktop.h"
#include "Form1.h"
#include "FormControls.h"
#include "ProgramFiles.h"
#include "ReadOnlyFolder.h"
#include "SerialPort.h"
#include "VirtualLan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// bin/, share/modsetup/ with the shipped lang.txt, and the user's config/modsetup/.
struct InstalledLayout {
    InstalledLayout() {
        QDir().mkpath(bin);
        QDir().mkpath(share);
        QFile::copy(QStringLiteral(SHIPPED_LANG_FILE), QDir(share).filePath("lang.txt"));
    }

    platform::ProgramFolders folders() const {
        platform::ProgramFolders folders = platform::currentProgramFolders("modsetup");
        folders.executableDir = bin;
        folders.sharedDataDir = share;
        folders.userConfigDir = config;
        return folders;
    }

    QTemporaryDir root;
    QString bin = root.filePath("bin");
    QString share = root.filePath("share/modsetup");
    QString config = root.filePath("config/modsetup");
};

// The window wired as the program does it: files from programFilesDir, texts from the
// lang.txt that shippedFile names.
struct InstalledWindow {
    explicit InstalledWindow(const platform::ProgramFolders& folders) {
        const QString langFile = platform::shippedFile(folders, "lang.txt");
        auto lang = modsetup::loadlangAtStart(QFileInfo(langFile).absolutePath());
        if (!lang)
            return;
        form = std::make_unique<modsetup::Form1>(modsetup::Form1::Services{
            .network = lan.addHost(platform::Ipv4Address(QStringLiteral("192.168.0.100"))),
            .serialPort = *serialPort,
            .programDir = platform::programFilesDir(folders),
            .lang = std::move(*lang),
            .noticeIcon = nullptr,
            .clock = nullptr,
            .logoFile = QString(),
            .comDevice = QString(),
        });
    }
    QLineEdit* moduleIp() const {
        return form->findChild<QLineEdit*>(
            modsetup::elementName(modsetup::control::Textsets, modsetup::ModuleIpBox));
    }

    platform::VirtualLan lan;
    std::unique_ptr<platform::SerialPort> serialPort = platform::createSerialPort();
    std::unique_ptr<modsetup::Form1> form;
};

} // namespace

class TstModsetupUserFiles : public QObject {
    Q_OBJECT

private slots:
    void settingsAreKeptInTheUserFolderWhenTheInstallIsReadOnly();
};

void TstModsetupUserFiles::settingsAreKeptInTheUserFolderWhenTheInstallIsReadOnly() {
    platform::FakeDesktop desktop;
    InstalledLayout layout;
    ReadOnlyFolder readOnlyBin(layout.bin);
    if (!readOnlyBin.ok())
        QSKIP("the install folder cannot be made read-only here");
    const platform::ProgramFolders folders = layout.folders();

    {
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

QTEST_MAIN(TstModsetupUserFiles)
#include "tst_modsetup_user_files.moc"
