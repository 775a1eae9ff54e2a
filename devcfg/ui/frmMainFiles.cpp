// The main window's Device menu entries for configuration files (export the module read
// last, import a file into the panels) and the choice of the interface the broadcasts
// leave by. The file is the command line's (ConfigFile): one format for both.
#include "ControlNames.h"
#include "frmMain.h"

#include "ConfigFile.h"
#include "Desktop.h"
#include "MacArgument.h"
#include "SafeFile.h"
#include "untLang.h"
#include "untPublic.h"

#include <QActionGroup>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>

namespace devcfg {
namespace {

QString Text(const char* key) {
    return GetLangText(QString::fromLatin1(key));
}

QString FileFilter() {
    return Text("lang_File_Kind") + QStringLiteral(" (*.ini)");
}

void TellUser(QWidget* parent, const QString& text) {
    platform::desktop().showMessage(parent, QGuiApplication::applicationDisplayName(), text);
}

} // namespace

void Tfrm_Main::CreateFileAndInterfaceEntries(QMenu* device) {
    QAction* exportEntry = device->addAction(QString());
    exportEntry->setObjectName(QString::fromLatin1(control::mniExport));
    connect(exportEntry, &QAction::triggered, this, &Tfrm_Main::mniExportClick);
    QAction* importEntry = device->addAction(QString());
    importEntry->setObjectName(QString::fromLatin1(control::mniImport));
    connect(importEntry, &QAction::triggered, this, &Tfrm_Main::mniImportClick);
    mniInterface = device->addMenu(QString());
    mniInterface->setObjectName(QString::fromLatin1(control::mniInterface));
    // Listed when opened: interfaces come and go while the program runs.
    connect(mniInterface, &QMenu::aboutToShow, this, &Tfrm_Main::FillInterfaceMenu);
}

void Tfrm_Main::FillInterfaceMenu() {
    mniInterface->clear();
    auto* choices = new QActionGroup(mniInterface);
    const auto addChoice = [&](const QString& text, const QString& name) {
        QAction* choice = mniInterface->addAction(text);
        choice->setCheckable(true);
        const auto& via = network.broadcastInterface();
        choice->setChecked(via ? via->name == name : name.isEmpty());
        choice->setData(name);
        choices->addAction(choice);
        connect(choice, &QAction::triggered, this, [this, name] { ChooseInterface(name); });
    };
    addChoice(Text("lang_Menu_AllInterfaces"), QString());
    for (const platform::LocalInterface& local : network.interfaces()) {
        if (!local.broadcast.isNull())
            addChoice(QStringLiteral("%1 (%2)").arg(local.name, local.address.toString()),
                      local.name);
    }
}

void Tfrm_Main::ChooseInterface(const QString& name) {
    const std::optional<platform::LocalInterface> via =
        name.isEmpty() ? std::nullopt : network.interfaceNamed(name);
    // A saved interface that is not there now (unplugged) stays chosen for the next start.
    settings.Interface = name;
    network.setBroadcastInterface(via);
    if (!name.isEmpty() && !via)
        SetStatus(StatusPanel::CommandOutcome, "lang_Hint_NoInterface", name);
}

void Tfrm_Main::mniExportClick() {
    if (configReplySize == 0 || selectedMAC.isEmpty()) {
        TellUser(this, Text("lang_Hint_NothingToExport"));
        return;
    }
    platform::MacBytes mac{};
    MacTextToBytes(selectedMAC, mac.data());
    const QString suggested = QDir::home().filePath(QString(selectedMAC).remove(QLatin1Char(' ')) +
                                                    QStringLiteral(".ini"));
    const std::optional<QString> path =
        platform::desktop().saveFileName(this, Text("lang_Menu_Export"), suggested, FileFilter());
    if (!path)
        return;
    const QByteArray* record = SelectedRecord();
    const SearchRow row = record ? ClassifyReply(*record).search : SearchRow{};
    const QByteArray image(reinterpret_cast<const char*>(configImage.data()), configReplySize);
    const QString text =
        WriteConfigFile({platform::macColonText(mac), row.name, row.version}, image, false);
    if (const auto failure = platform::replaceFile(*path, text.toUtf8())) {
        TellUser(this, Text("lang_Hint_FileRefused") + failure->text());
        return;
    }
    SetStatus(StatusPanel::CommandOutcome, "lang_Hint_Exported", QFileInfo(*path).fileName());
}

void Tfrm_Main::mniImportClick() {
    const std::optional<QString> path = platform::desktop().openFileName(
        this, Text("lang_Menu_Import"), QDir::homePath(), FileFilter());
    if (!path)
        return;
    QString error;
    const std::optional<ConfigFileContents> contents = ReadConfigFile(*path, &error);
    const int size = configReplySize != 0 ? configReplySize : ConfigImageSize;
    const QByteArray current(reinterpret_cast<const char*>(configImage.data()), size);
    platform::Bilingual refusal;
    const std::optional<QByteArray> image =
        contents ? ApplySettings(current, contents->settings, selectedMAC, &refusal) : std::nullopt;
    if (!image) {
        TellUser(this, Text("lang_Hint_FileRefused") + (contents ? refusal.text() : error));
        return;
    }
    // Only the panels change: the save buttons send them, as after typing.
    ShowPanels(*image);
    SetStatus(StatusPanel::CommandOutcome, "lang_Hint_Imported");
}

} // namespace devcfg
