#include "vbini.h"

#include "IniFile.h"
#include "Module_Lang.h"
#include "SecretBox.h"

#include <QDir>

namespace modsetup {

namespace {

const QString Section = QString::fromLatin1(SettingSection);

// Sizes as readini takes them (at most size - 1 characters).
constexpr int TextSize = 20;
constexpr int IdSize = 6;
// Short number keys are read whole and judged afterwards, so "255" never reads as "2".
constexpr int NumberSize = 20;

QString textKey(int box) {
    return QStringLiteral("text%1").arg(box);
}

bool isPasswordBox(int box) {
    return box == OldPasswordBox || box == NewPasswordBox;
}

std::optional<int> numberIn(const QString& value, int lowest, int highest) {
    bool ok = false;
    const int number = value.trimmed().toInt(&ok);
    if (!ok || number < lowest || number > highest)
        return std::nullopt;
    return number;
}

std::optional<QString> present(const QString& value) {
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

} // namespace

SettingFile::SettingFile(QString path) : m_path(std::move(path)) {}

SettingFile SettingFile::inDirectory(const QString& programDir) {
    return SettingFile(QDir(programDir).filePath(QString::fromLatin1(SettingFileName)));
}

QString SettingFile::readini(const QString& key, int size) const {
    return platform::IniFile(m_path)
        .readString(Section, key, QString())
        .left(std::max(size - 1, 0));
}

bool SettingFile::writeini(const QString& key, const QString& value) {
    return platform::IniFile(m_path).writeString(Section, key, value);
}

std::optional<QString> SettingFile::readPassword(const QString& key) const {
    const QString stored = readini(key, platform::MaxProfileValueLength + 1);
    if (stored.isEmpty())
        return std::nullopt;
    return platform::SecretBox().open(stored);
}

bool SettingFile::writePassword(const QString& key, const QString& password) {
    if (password.isEmpty())
        return writeini(key, password);
    // A password that cannot be protected is not stored at all, not even the old value.
    const auto sealed = platform::SecretBox().seal(password);
    return writeini(key, sealed.value_or(QString())) && sealed;
}

LoadedSettings loadini(const SettingFile& file) {
    LoadedSettings settings;
    settings.langIndex =
        numberIn(file.readini(QStringLiteral("LANG"), NumberSize), ChineseIndex, EnglishIndex);
    for (int box = 0; box < TextsetsCount; ++box) {
        settings.texts[box] = isPasswordBox(box) ? file.readPassword(textKey(box))
                                                 : present(file.readini(textKey(box), TextSize));
        if (settings.texts[box])
            settings.texts[box] = settings.texts[box]->left(TextSize - 1);
    }
    settings.resetTime = file.readini(QStringLiteral("resettimes"), TextSize);
    settings.workMode =
        numberIn(file.readini(QStringLiteral("Workmod"), NumberSize), 0, TcpServerMode).value_or(1);
    settings.comset = static_cast<quint8>(
        numberIn(file.readini(QStringLiteral("Comset"), NumberSize), 0, 255).value_or(131));
    settings.deviceId =
        present(file.readini(QStringLiteral("Id"), IdSize)).value_or(QStringLiteral("0"));
    settings.workFlag = static_cast<quint8>(
        numberIn(file.readini(QStringLiteral("WorkFlag"), NumberSize), 0, 255).value_or(4));
    settings.defaultPassword = file.readPassword(QStringLiteral("defaultpassword"))
                                   .value_or(QString::fromLatin1(DefaultModulePassword));
    settings.comDevice =
        present(file.readini(QStringLiteral("comdevice"), platform::MaxProfileValueLength + 1))
            .value_or(QString::fromLatin1(DefaultComDevice));
    return settings;
}

void saveini(SettingFile& file, const SavedSettings& settings) {
    for (int box = 0; box < TextsetsCount; ++box) {
        if (isPasswordBox(box))
            file.writePassword(textKey(box), settings.texts[box]);
        else
            file.writeini(textKey(box), settings.texts[box]);
    }
    file.writeini(QStringLiteral("Workmod"), QString::number(settings.workMode));
    file.writeini(QStringLiteral("Comset"), QString::number(settings.comset));
    file.writeini(QStringLiteral("LANG"), QString::number(settings.langIndex));
    file.writeini(QStringLiteral("WorkFlag"), QString::number(settings.workFlag));
    file.writeini(QStringLiteral("Id"), settings.deviceId);
}

void saveResetTime(SettingFile& file, const QString& resetTime) {
    file.writeini(QStringLiteral("resettimes"), resetTime);
}

} // namespace modsetup
