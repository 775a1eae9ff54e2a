#include "ConfigFile.h"

#include "CliTexts.h"
#include "KeyValueFile.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace devcfg {
namespace {

const QString ModuleSection = QStringLiteral("module");
const QString BaseSection = QStringLiteral("base");
const QString RawSection = QStringLiteral("raw");
const QString ImageKey = QStringLiteral("image");
const QStringList ModuleKeys{QStringLiteral("mac"), QStringLiteral("name"),
                             QStringLiteral("version"), QStringLiteral("port_count")};
// The module's own login password inside the base record.
constexpr int ModulePasswordAt = 43, ModulePasswordWidth = 6;

QString portSection(int port) {
    return QStringLiteral("port") + QString::number(port);
}

int portCountOf(const QByteArray& image) {
    return image.size() == ConfigImageSize ? PortCount : 2;
}

const quint8* bytesOf(const QByteArray& image, int offset = 0) {
    return reinterpret_cast<const quint8*>(image.constData()) + offset;
}

quint8* bytesOf(QByteArray& image, int offset = 0) {
    return reinterpret_cast<quint8*>(image.data()) + offset;
}

QString keyLine(const QString& key, const QString& value) {
    return key + QLatin1Char('=') + value + QLatin1Char('\n');
}

// -1 for [base], the port for [portN], -2 for any other section.
int recordOfSection(const QString& section) {
    if (section.compare(BaseSection, Qt::CaseInsensitive) == 0)
        return -1;
    for (int port = 0; port < PortCount; ++port) {
        if (section.compare(portSection(port), Qt::CaseInsensitive) == 0)
            return port;
    }
    return -2;
}

struct Parser {
    QString fileName;
    QString* error;
    ConfigFileContents contents;
    QString section;
    int line = 0;

    bool fail(const QString& text) {
        *error = QStringLiteral("%1:%2: %3").arg(fileName).arg(line).arg(text);
        return false;
    }

    bool sectionLine() {
        if (section == ModuleSection || section == RawSection || recordOfSection(section) != -2)
            return true;
        return fail(platform::texts::ConfigUnknownSection.text().arg(section));
    }

    bool rawImage(const QString& key, const QString& value) {
        if (key.compare(ImageKey, Qt::CaseInsensitive) != 0)
            return fail(
                platform::texts::KeyUnknown.text().arg(QStringLiteral("[raw] ") + key, ImageKey));
        QString digits = value;
        digits.remove(QRegularExpression(QStringLiteral("\\s")));
        const QByteArray image = QByteArray::fromHex(digits.toLatin1());
        const bool hex = digits.contains(QRegularExpression(QStringLiteral("^[0-9A-Fa-f]*$")));
        if (!hex || digits.size() != image.size() * 2 ||
            (image.size() != ConfigImageSize && image.size() != TwoPortConfigSize))
            return fail(
                platform::texts::ConfigNoImage.text().arg(TwoPortConfigSize).arg(ConfigImageSize));
        contents.raw = image;
        return true;
    }

    bool keyLine(const QString& key, const QString& value) {
        if (section == RawSection)
            return rawImage(key, value);
        if (section == ModuleSection) {
            if (ModuleKeys.contains(key.toLower()))
                return true;
            return fail(platform::texts::KeyUnknown.text().arg(
                QStringLiteral("[module] ") + key, ModuleKeys.join(QStringLiteral(", "))));
        }
        if (value.isEmpty())
            return true;
        const QString where = QStringLiteral("%1:%2").arg(fileName).arg(line);
        const std::optional<FileSetting> setting = CheckSetting(section, key, value, where, error);
        if (!setting)
            return false;
        contents.settings.append(*setting);
        contents.settings.back().line = line;
        contents.hasPassword = contents.hasPassword || setting->key == QLatin1String(PasswordKey);
        return true;
    }

    bool take(const platform::KeyLine& keyLine_) {
        line = keyLine_.line;
        section = keyLine_.section;
        return keyLine_.key.isEmpty() ? sectionLine() : keyLine(keyLine_.key, keyLine_.value);
    }
};

void writeModuleSection(QString& text, const ModuleInfo& info, int portCount) {
    text += QStringLiteral("[module]\n") + keyLine(QStringLiteral("mac"), info.mac);
    if (!info.name.isEmpty())
        text += keyLine(QStringLiteral("name"), info.name);
    if (info.version != 0)
        text += keyLine(QStringLiteral("version"), QString::number(info.version));
    text += keyLine(QStringLiteral("port_count"), QString::number(portCount));
}

} // namespace

QString WriteConfigFile(const ModuleInfo& info, const QByteArray& image, bool withPassword) {
    const int ports = portCountOf(image);
    QString text = QStringLiteral("; devcfg configuration file: the keys of [base] and [portN] "
                                  "are applied by `devcfg write`, [raw] by `write --exact`.\n");
    writeModuleSection(text, info, ports);
    text += QStringLiteral("\n[base]\n");
    const BaseSettings base = DecodeBaseRecord(bytesOf(image));
    for (const QString& key : RecordKeys(RecordKind::Base)) {
        if (withPassword || key != QLatin1String(PasswordKey))
            text += keyLine(key, BaseValue(base, key));
    }
    for (int port = 0; port < ports; ++port) {
        text += QStringLiteral("\n[%1]\n").arg(portSection(port));
        const PortSettings settings = DecodePortRecord(bytesOf(image, PortRecordOffset(port)));
        for (const QString& key : RecordKeys(RecordKind::Port))
            text += keyLine(key, PortValue(settings, key));
    }
    QByteArray raw = image;
    if (!withPassword)
        raw.replace(ModulePasswordAt, ModulePasswordWidth, QByteArray(ModulePasswordWidth, '\0'));
    text += QStringLiteral("\n[raw]\n") + keyLine(ImageKey, QString::fromLatin1(raw.toHex()));
    return text;
}

std::optional<FileSetting> CheckSetting(const QString& sectionName, const QString& key,
                                        const QString& value, const QString& where,
                                        QString* error) {
    const int port = recordOfSection(sectionName);
    if (port == -2) {
        *error = platform::texts::ItemOutcome.text().arg(
            where, platform::texts::ConfigUnknownRecord.text().arg(sectionName, key));
        return std::nullopt;
    }
    const RecordKind record = port == -1 ? RecordKind::Base : RecordKind::Port;
    const QString section = port == -1 ? BaseSection : portSection(port);
    const std::optional<QString> canonicalKey = CanonicalKey(record, key);
    if (!canonicalKey) {
        *error = platform::texts::ItemOutcome.text().arg(
            where,
            platform::texts::KeyUnknown.text().arg(QStringLiteral("[%1] %2").arg(section, key),
                                                   RecordKeys(record).join(QStringLiteral(", "))));
        return std::nullopt;
    }
    const CheckedValue checked = CheckValue(record, *canonicalKey, value, std::max(port, 0));
    if (!checked.canonical) {
        *error = platform::texts::ItemOutcome.text().arg(
            where,
            platform::texts::ValueRefused.text().arg(
                QStringLiteral("[%1] %2").arg(section, *canonicalKey), value, checked.accepted));
        return std::nullopt;
    }
    return FileSetting{port, *canonicalKey, *checked.canonical, 0};
}

std::optional<ConfigFileContents> ParseConfigText(const QString& text, const QString& fileName,
                                                  QString* error) {
    const std::optional<QList<platform::KeyLine>> lines =
        platform::parseKeyLines(text, fileName, error);
    if (!lines)
        return std::nullopt;
    Parser parser{fileName, error, {}, {}, 0};
    for (const platform::KeyLine& line : *lines) {
        if (!parser.take(line))
            return std::nullopt;
    }
    return parser.contents;
}

std::optional<ConfigFileContents> ReadConfigFile(const QString& path, QString* error) {
    const std::optional<QString> text = platform::readTextFile(path, error);
    return text ? ParseConfigText(*text, path, error) : std::nullopt;
}

std::optional<QByteArray> ApplySettings(const QByteArray& image, const QList<FileSetting>& settings,
                                        const QString& moduleName, platform::Bilingual* error) {
    QByteArray result = image;
    const int ports = portCountOf(image);
    for (int record = -1; record < PortCount; ++record) {
        QList<FileSetting> named;
        std::copy_if(settings.begin(), settings.end(), std::back_inserter(named),
                     [record](const FileSetting& s) { return s.port == record; });
        if (named.isEmpty())
            continue;
        if (record >= ports) {
            *error = platform::Bilingual(platform::texts::PortsNotInModule)
                         .arg(moduleName)
                         .arg(ports)
                         .arg(named.first().line)
                         .arg(record);
            return std::nullopt;
        }
        if (record == -1) {
            BaseSettings base = DecodeBaseRecord(bytesOf(result));
            for (const FileSetting& setting : named)
                SetBaseValue(base, setting.key, setting.value);
            EncodeBaseRecord(base, bytesOf(result));
            continue;
        }
        quint8* bytes = bytesOf(result, PortRecordOffset(record));
        PortSettings port = DecodePortRecord(bytes);
        for (const FileSetting& setting : named)
            SetPortValue(port, setting.key, setting.value);
        if (const std::optional<PortValues> values = ConvertPortSettings(port))
            EncodePortRecord(*values, bytes);
    }
    return result;
}

std::optional<QByteArray> ExactImage(const QByteArray& moduleImage,
                                     const ConfigFileContents& contents, const QString& moduleName,
                                     platform::Bilingual* error) {
    if (!contents.raw) {
        *error = platform::texts::ExactNoRaw;
        return std::nullopt;
    }
    if (contents.raw->size() != moduleImage.size()) {
        *error = platform::Bilingual(platform::texts::ExactOtherKind)
                     .arg(moduleName)
                     .arg(portCountOf(moduleImage))
                     .arg(portCountOf(*contents.raw));
        return std::nullopt;
    }
    QByteArray image = *contents.raw;
    if (!contents.hasPassword)
        image.replace(ModulePasswordAt, ModulePasswordWidth,
                      moduleImage.mid(ModulePasswordAt, ModulePasswordWidth));
    return image;
}

bool IsPerUnitKey(const QString& key) {
    return key == QLatin1String("static_ip") || key == QLatin1String("device_name") ||
           key == QLatin1String("user_mac");
}

QList<int> ChangedRecords(const QByteArray& before, const QByteArray& after) {
    QList<int> changed;
    if (before.left(BaseRecordSize) != after.left(BaseRecordSize))
        changed << 0;
    for (int port = 0; port < portCountOf(after); ++port) {
        const int offset = PortRecordOffset(port);
        if (before.mid(offset, PortRecordSize) != after.mid(offset, PortRecordSize))
            changed << 1 + port;
    }
    return changed;
}

} // namespace devcfg
