/*
 * Keeps the program's settings in one section of an ini file. Loading takes a single snapshot and
 * turns its texts into typed values, putting a default or an empty optional where a text is
 * missing or out of range. Saving gathers the values in a batch and applies them together.
 * Passwords go through SecretBox both ways, so the file holds them sealed. The helpers work on a
 * snapshot or a batch, and the SettingFile methods wrap them for a single key, reading the file
 * anew on each call.
 */
#include "vbini.h"

#include "IniFile.h"
#include "Module_Lang.h"
#include "SecretBox.h"

#include <QDir>

#include <cstdio>

namespace modsetup {

namespace {

const QString Section = QString::fromLatin1(SettingSection);

// Sizes as readini takes them (at most size - 1 characters).
constexpr int TextSize = 20;
// Leaves five characters, so an id stored as "123456" loads as "12345".
constexpr int IdSize = 6;
// Short number keys are read whole and judged afterwards, so "255" never reads as "2".
constexpr int NumberSize = 20;

QString key(const char* name) {
    return QString::fromLatin1(name);
}

QString textKey(int box) {
    return QString::fromLatin1(settingkey::TextsetsPrefix) + QString::number(box);
}

bool isPasswordBox(int box) {
    return box == OldPasswordBox || box == NewPasswordBox;
}

// Both bounds are included. Blanks around the number are allowed, but empty text, "12abc" or a
// number out of range gives no value, and the caller chooses the default.
std::optional<int> numberIn(const QString& value, int lowest, int highest) {
    bool ok = false;
    const int number = value.trimmed().toInt(&ok);
    if (!ok || number < lowest || number > highest)
        return std::nullopt;
    return number;
}

// A key that is missing and one stored empty both count as not set.
std::optional<QString> present(const QString& value) {
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

platform::IniSnapshot readFile(const SettingFile& file) {
    return platform::IniFile(file.path()).snapshot();
}

QString readini(const platform::IniSnapshot& ini, const QString& key, int size) {
    // The lower limit of 0 matters because left() with a negative count returns the whole text,
    // not an empty one.
    return ini.readString(Section, key, QString()).left(std::max(size - 1, 0));
}

std::optional<QString> readPassword(const platform::IniSnapshot& ini, const QString& key) {
    // Read at the full length, since a sealed value is longer than its password and could not be
    // opened if cut.
    const QString stored = readini(ini, key, platform::MaxProfileValueLength + 1);
    if (stored.isEmpty())
        return std::nullopt;
    return platform::SecretBox().open(stored);
}

// False when the password cannot be protected: it is then not written, so the file keeps
// the value it holds (never the clear text, never an empty one in its place). One left as
// stored keeps its seal.
bool writePassword(platform::IniBatch& batch, const platform::IniSnapshot& now, const QString& key,
                   const QString& password) {
    // Nothing to protect: the empty text is stored as it is, and readPassword takes it as no
    // password.
    if (password.isEmpty()) {
        batch.writeString(Section, key, password);
        return true;
    }
    platform::SecretBox box;
    const auto stored =
        box.reseal(readini(now, key, platform::MaxProfileValueLength + 1), password);
    if (!stored) {
        // Names the key and the reason but never the password.
        std::fprintf(stderr, "%s [%s] %s: not saved, cannot be protected (%s)\n", SettingFileName,
                     SettingSection, qPrintable(key), qPrintable(box.errorString()));
        return false;
    }
    batch.writeString(Section, key, *stored);
    return true;
}

} // namespace

SettingFile::SettingFile(QString path) : m_path(std::move(path)) {}

SettingFile SettingFile::inDirectory(const QString& programDir) {
    return SettingFile(QDir(programDir).filePath(QString::fromLatin1(SettingFileName)));
}

QString SettingFile::readini(const QString& key, int size) const {
    // The namespace is needed: the bare name would find this member function and not the helper.
    return modsetup::readini(readFile(*this), key, size);
}

bool SettingFile::writeini(const QString& key, const QString& value) {
    return platform::IniFile(m_path).writeString(Section, key, value);
}

std::optional<QString> SettingFile::readPassword(const QString& key) const {
    return modsetup::readPassword(readFile(*this), key);
}

bool SettingFile::writePassword(const QString& key, const QString& password) {
    platform::IniBatch batch;
    const bool protectedWell = modsetup::writePassword(batch, readFile(*this), key, password);
    // apply stands first so that it runs even when the password was refused; the result is true
    // only if both steps worked.
    return platform::IniFile(m_path).apply(batch) && protectedWell;
}

LoadedSettings loadini(const SettingFile& file) {
    const platform::IniSnapshot ini = readFile(file);
    LoadedSettings settings;
    // Has no default here, so the caller can tell a language never chosen from a stored one.
    settings.langIndex =
        numberIn(readini(ini, key(settingkey::Lang), NumberSize), ChineseIndex, EnglishIndex);
    for (int box = 0; box < TextsetsCount; ++box) {
        settings.texts[box] = isPasswordBox(box) ? readPassword(ini, textKey(box))
                                                 : present(readini(ini, textKey(box), TextSize));
        // Cut to 19 characters only now, after a password has been opened.
        if (settings.texts[box])
            settings.texts[box] = settings.texts[box]->left(TextSize - 1);
    }
    settings.resetTime = readini(ini, key(settingkey::ResetTime), TextSize);
    settings.workMode =
        numberIn(readini(ini, key(settingkey::Workmod), NumberSize), 0, TcpServerMode).value_or(1);
    // The range is checked before the cast, so a stored 300 gives the default 131 instead of
    // wrapping round to 44.
    settings.comset = static_cast<quint8>(
        numberIn(readini(ini, key(settingkey::Comset), NumberSize), 0, 255).value_or(131));
    settings.deviceId =
        present(readini(ini, key(settingkey::Id), IdSize)).value_or(QStringLiteral("0"));
    settings.workFlag = static_cast<quint8>(
        numberIn(readini(ini, key(settingkey::WorkFlag), NumberSize), 0, 255).value_or(4));
    settings.defaultPassword = readPassword(ini, key(settingkey::DefaultPassword))
                                   .value_or(QString::fromLatin1(DefaultModulePassword));
    settings.comDevice =
        present(readini(ini, key(settingkey::ComDevice), platform::MaxProfileValueLength + 1))
            .value_or(QString::fromLatin1(DefaultComDevice));
    return settings;
}

// Returns nothing on success and the file's failure otherwise. A password that cannot be protected
// is left out of the batch, and the other settings are still saved.
std::optional<platform::FileFailure> saveini(SettingFile& file, const SavedSettings& settings) {
    // Needed for the sealed passwords already stored, which writePassword compares with the new
    // ones.
    const platform::IniSnapshot now = readFile(file);
    platform::IniBatch batch;
    for (int box = 0; box < TextsetsCount; ++box) {
        if (isPasswordBox(box))
            writePassword(batch, now, textKey(box), settings.texts[box]);
        else
            batch.writeString(Section, textKey(box), settings.texts[box]);
    }
    batch.writeString(Section, key(settingkey::Workmod), QString::number(settings.workMode));
    batch.writeString(Section, key(settingkey::Comset), QString::number(settings.comset));
    batch.writeString(Section, key(settingkey::Lang), QString::number(settings.langIndex));
    batch.writeString(Section, key(settingkey::WorkFlag), QString::number(settings.workFlag));
    batch.writeString(Section, key(settingkey::Id), settings.deviceId);
    platform::IniFile ini(file.path());
    if (ini.apply(batch))
        return std::nullopt;
    return ini.failure();
}

// Written on its own, as the reset time is not among the keys that saveini puts in its batch.
void saveResetTime(SettingFile& file, const QString& resetTime) {
    file.writeini(key(settingkey::ResetTime), resetTime);
}

} // namespace modsetup
