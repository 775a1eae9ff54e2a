// setting.ini of modsetup: section [TCPIP] beside the program, read at start-up and written
// when the window closes, with a default for every key. The two module passwords are kept
// protected for the current user; a clear value found in the file is still read.
#pragma once

#include "ConfigRecord.h"
#include "FormControls.h"
#include "SafeFile.h"

#include <QString>

#include <array>
#include <optional>

namespace modsetup {

inline constexpr char SettingFileName[] = "setting.ini";
inline constexpr char SettingSection[] = "TCPIP";
inline constexpr char DefaultModulePassword[] = "583926";
inline constexpr char DefaultComDevice[] = "/dev/ttyS%1";

// readini and writeini on [TCPIP] of one setting.ini.
class SettingFile {
public:
    explicit SettingFile(QString path);
    // In programDir.
    static SettingFile inDirectory(const QString& programDir);

    const QString& path() const { return m_path; }

    // At most size - 1 characters of the value; empty when missing.
    QString readini(const QString& key, int size) const;
    bool writeini(const QString& key, const QString& value);

    // A password key: a protected value opened, or a clear value as it stands; nullopt
    // when missing, empty or protected under another user's key.
    std::optional<QString> readPassword(const QString& key) const;
    // Protected; false, and nothing written, when it cannot be protected.
    bool writePassword(const QString& key, const QString& password);

private:
    QString m_path;
};

// What loadini gives the window. A text box whose key is missing or empty keeps its
// design text (nullopt); every other field holds the key's value or its default.
struct LoadedSettings {
    std::optional<int> langIndex; // 1 or 2; nullopt: the system's language
    std::array<std::optional<QString>, TextsetsCount> texts;
    QString resetTime;   // Text_resettime; empty: no daily reset
    int workMode = 1;    // Combo_workmod
    quint8 comset = 131; // through setcomset
    QString deviceId = QStringLiteral("0");
    quint8 workFlag = 4; // through setWorkFlag
    QString defaultPassword =
        QString::fromLatin1(DefaultModulePassword); // starting text of both password boxes
    QString comDevice = QString::fromLatin1(DefaultComDevice); // COM N is this with %1 = N - 1
};

// What saveini writes.
struct SavedSettings {
    std::array<QString, TextsetsCount> texts;
    int workMode = 1;
    quint8 comset = 131;
    int langIndex = 1;
    quint8 workFlag = 4;
    QString deviceId;
};

// From one read of the file.
LoadedSettings loadini(const SettingFile& file);
// Keys in the order text0..text10, Workmod, Comset, LANG, WorkFlag, Id, with one replace of
// the file, and only when a value changed; when it cannot be written it stays as it was
// and the failure says why. The passwords are written protected; an unchanged one keeps
// its seal, and one that cannot be protected (an unreadable key) keeps the file's value.
std::optional<platform::FileFailure> saveini(SettingFile& file, const SavedSettings& settings);
// Text_resettime losing the focus.
void saveResetTime(SettingFile& file, const QString& resetTime);

} // namespace modsetup
