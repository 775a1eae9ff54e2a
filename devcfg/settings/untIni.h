// devcfg's own settings file, program.ini beside the executable: the language choice, the
// search port, the login pair, the firmware-upgrade target and file, the image key, and
// every field of the main window's base panel and port pages. Read once when the main
// window is created and written once when it closes.
//
// The forms are reached by the objectNames of their controls (frm_Main: edt_StaticIP,
// cbb_BaudRate0, ...; frm_Log: edt_UsrName, edt_Paswd; frm_Upgrade: edt_IP, edt_MAC,
// edt_BinFileName). A control that is missing is left out with a warning.
#pragma once

#include "IniFile.h"
#include "PC1_128.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace devcfg {

// What program.ini holds besides the forms' fields. Passwords and the image key are kept
// sealed in the file (platform/secret); here they are clear.
struct ToolSettings {
    // The settings file, from LoadSettings to SaveAndCloseSettings.
    std::optional<platform::IniFile> IniFile;
    // The file as LoadSettings read it: a secret left unchanged keeps its seal when saved,
    // so settings left as they were give the same file, which is then not rewritten.
    std::optional<platform::IniSnapshot> AsLoaded;
    // Set it to the locale's answer before LoadSettings, which replaces it with the file's
    // choice; the caller then hands it to the language unit (SetIsChinese).
    bool IsChinese = false;
    int SearchPort = 1901;
    QString UserName = QStringLiteral("admin");
    QString Password = QStringLiteral("kvxqe");
    // The firmware image's cipher key, 32 hexadecimal digits (System/ImageKey).
    QString ImageKey = QString::fromLatin1(DefaultImageKeyText);
    // The network interface the broadcasts leave by (System/Interface); empty: all.
    QString Interface;
};

// The main window's enabling rules. LoadSettings calls UpdateAddrTypeFields right after it
// has selected the address type and UpdatePortFields for ports 0, 1 and 2 at its end; the
// list selections it makes do not emit the lists' change signals. Either may be empty.
struct EnablingRules {
    std::function<void()> UpdateAddrTypeFields;
    std::function<void(int port)> UpdatePortFields;
};

// Binds settings.IniFile to programDir/program.ini and reads System (all but the three
// upgrade keys), Base and Port0..Port2 into settings and frm_Main's fields, from one read
// of the file; defaults for whatever is missing. Changes nothing on disk.
void LoadSettings(ToolSettings& settings, const QString& programDir, QWidget* frm_Main,
                  const EnablingRules& rules = {});
// Only the System section (search port, login, image key, interface), for the command
// line, which has no forms; the file is read once and not kept bound.
void LoadSystemSettings(ToolSettings& settings, const QString& programDir);
// UserName and Password (from settings, not from the file) into frm_Log's fields.
void LoadLoginFields(const ToolSettings& settings, QWidget* frm_Log);
// UpgradeIP, UpgradeMAC and UpgradeFileName from the file into frm_Upgrade's fields.
void LoadUpgradeFields(const ToolSettings& settings, QWidget* frm_Upgrade);
// Writes every key from settings and the fields as they stand: each list as its selected
// index, each edit as its text, all with one replace of the file. When that fails the
// file stays as it was and the result is false with *error saying which file and why.
// frm_Upgrade may be null (its keys are then left as the file has them).
bool SaveSettings(ToolSettings& settings, QWidget* frm_Main, QWidget* frm_Upgrade,
                  QString* error = nullptr);
// SaveSettings, then releases settings.IniFile. A failed save is told to the user (which
// file, why, and that the old file was kept); the caller closes anyway.
void SaveAndCloseSettings(ToolSettings& settings, QWidget* frm_Main, QWidget* frm_Upgrade);

} // namespace devcfg
