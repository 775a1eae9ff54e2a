/*
 * Turns a module's parameter area into configuration text, and such text back into checked
 * settings. One table of fields drives both directions: a row ties a key to its kind, its limits
 * and a pair of functions that read and write the area as text. Parsing takes the lines in order
 * through section, key and value checks and gives either the full list of settings or one error,
 * so a bad line late in a file leaves nothing half done. Settings reach an area in a separate,
 * later step that relies on those checks and does not repeat them.
 */
#include "ModuleFile.h"

#include "CliTexts.h"
#include "KeyValueFile.h"
#include "ModsetupTexts.h"

#include <functional>
#include <vector>

namespace modsetup {
namespace {

// The order carries meaning: a flag picks its text by index, 0 for off and 1 for on.
const QStringList FlagItems{QStringLiteral("no"), QStringLiteral("yes")};
const QString ModuleSection = QStringLiteral("module");
const QStringList InformationKeys{QStringLiteral("mac"), QStringLiteral("version")};

// Trims the texts as dataOf and textOf do, so an item that check accepts is found again when it is
// stored.
template <std::size_t N> QStringList itemTexts(const std::array<ListItem, N>& items) {
    QStringList texts;
    for (const ListItem& item : items)
        texts << QString::fromLatin1(item.text).trimmed();
    return texts;
}

template <std::size_t N> int dataOf(const std::array<ListItem, N>& items, const QString& text) {
    for (const ListItem& item : items) {
        if (QString::fromLatin1(item.text).trimmed() == text)
            return item.data;
    }
    return -1;
}

// Empty when the field is unset or its number is not in the list; the file then has a line such as
// "parity=", which parsing skips.
template <std::size_t N>
QString textOf(const std::array<ListItem, N>& items, std::optional<int> data) {
    for (const ListItem& item : items) {
        if (data && item.data == *data)
            return QString::fromLatin1(item.text).trimmed();
    }
    return {};
}

// get and set work in text whatever type the area holds; set expects the spelling that check
// returned.
struct Field {
    const char* key;
    enum Kind { Ipv4, Number, List } kind;
    qint64 max;        // Number: 0..max
    QStringList items; // List
    std::function<QString(const ParameterArea&)> get;
    std::function<void(ParameterArea&, const QString&)> set;
};

Field textField(const char* key, Field::Kind kind, qint64 max, QString ParameterArea::*member) {
    return {key,
            kind,
            max,
            {},
            [member](const ParameterArea& a) { return a.*member; },
            [member](ParameterArea& a, const QString& v) { a.*member = v; }};
}

// The accessors keep a reference to items, so the array must live as long as the static table that
// holds them.
template <std::size_t N>
Field formatField(const char* key, const std::array<ListItem, N>& items,
                  std::optional<int> SerialFormat::*member) {
    return {
        key,
        Field::List,
        0,
        itemTexts(items),
        [&items, member](const ParameterArea& a) { return textOf(items, a.serialFormat.*member); },
        [&items, member](ParameterArea& a, const QString& v) {
            a.serialFormat.*member = dataOf(items, v);
        }};
}

Field flagField(const char* key, std::size_t index) {
    return {
        key,
        Field::List,
        0,
        FlagItems,
        [index](const ParameterArea& a) { return FlagItems[a.workFlags[index] ? 1 : 0]; },
        [index](ParameterArea& a, const QString& v) { a.workFlags[index] = v == FlagItems[1]; }};
}

// Built on the first call and constant from then on, which keeps the pointers from findField
// valid. The order here is the order of the keys in a written file and in the unknown-key message.
const std::vector<Field>& fields() {
    static const std::vector<Field> All{
        {"work_mode", Field::List, 0,
         QStringList{WorkModeItems[0], WorkModeItems[1], WorkModeItems[2], WorkModeItems[3]},
         [](const ParameterArea& a) {
             // A mode outside the list becomes an empty value instead of an index past the end of
             // the array.
             return a.workMode >= 0 && a.workMode < int(WorkModeItems.size())
                        ? QString::fromLatin1(WorkModeItems[std::size_t(a.workMode)])
                        : QString();
         },
         [](ParameterArea& a, const QString& v) {
             for (std::size_t i = 0; i < WorkModeItems.size(); ++i) {
                 if (v == QLatin1String(WorkModeItems[i]))
                     a.workMode = int(i);
             }
         }},
        textField("module_ip", Field::Ipv4, 0, &ParameterArea::moduleIp),
        textField("subnet_mask", Field::Ipv4, 0, &ParameterArea::subnetMask),
        textField("gateway", Field::Ipv4, 0, &ParameterArea::gateway),
        textField("baud_rate", Field::Number, 2147483647, &ParameterArea::baudRate),
        formatField("parity", ParityItems, &SerialFormat::parity),
        formatField("data_bits", DataBitsItems, &SerialFormat::dataBits),
        formatField("stop_bits", StopBitsItems, &SerialFormat::stopBits),
        textField("module_port", Field::Number, 65535, &ParameterArea::ownPort),
        textField("target_ip", Field::Ipv4, 0, &ParameterArea::targetIp),
        textField("target_port", Field::Number, 65535, &ParameterArea::targetPort),
        textField("device_id", Field::Number, 65535, &ParameterArea::deviceId),
        flagField("id_on_connect", 0),
        flagField("id_with_data", 1),
    };
    return All;
}

const Field* findField(const QString& key) {
    for (const Field& field : fields()) {
        if (key.compare(QLatin1String(field.key), Qt::CaseInsensitive) == 0)
            return &field;
    }
    return nullptr;
}

// The canonical value, or nullopt with *accepted saying what would do.
std::optional<QString> check(const Field& field, const QString& value, QString* accepted) {
    switch (field.kind) {
    case Field::Ipv4: {
        const QStringList parts = value.split(QLatin1Char('.'));
        bool valid = parts.size() == 4;
        for (const QString& part : parts) {
            bool ok = false;
            // The first character must be a digit, which rules out a sign as in "+1" that toUInt
            // would take; the emptiness test comes first because at(0) needs a character.
            valid = valid && !part.isEmpty() && part.size() <= 3 && part.at(0).isDigit() &&
                    part.toUInt(&ok) <= 255 && ok;
        }
        *accepted = platform::texts::AcceptedIpv4.text();
        return valid ? std::optional(value) : std::nullopt;
    }
    case Field::Number: {
        bool ok = false;
        // Read as 64 bits, so 2147483648 is still a number and fails the comparison with max
        // rather than wrapping; a number too large for 64 bits clears ok.
        const qint64 n = value.toLongLong(&ok);
        *accepted = platform::texts::AcceptedNumber.text().arg(0).arg(field.max);
        // Returned in plain decimal: "08080" becomes "8080".
        return ok && n >= 0 && n <= field.max ? std::optional(QString::number(n)) : std::nullopt;
    }
    case Field::List:
        for (const QString& item : field.items) {
            // Case is ignored but the list's own spelling is returned, "udp mode" giving "UDP
            // Mode", since the setters compare exactly.
            if (item.compare(value, Qt::CaseInsensitive) == 0)
                return item;
        }
        *accepted =
            platform::texts::AcceptedOneOf.text().arg(field.items.join(QStringLiteral(", ")));
        return std::nullopt;
    }
    return std::nullopt;
}

QStringList fieldKeys() {
    QStringList keys = InformationKeys;
    for (const Field& field : fields())
        keys << QLatin1String(field.key);
    return keys;
}

} // namespace

QString writeModuleFile(const ParameterArea& area, const QString& mac, const QString& version) {
    QString text = QStringLiteral("; modsetup configuration file: applied by `modsetup write`\n"
                                  "[module]\nmac=%1\n")
                       .arg(mac);
    if (!version.isEmpty())
        text += QStringLiteral("version=%1\n").arg(version);
    for (const Field& field : fields())
        text += QLatin1String(field.key) + QLatin1Char('=') + field.get(area) + QLatin1Char('\n');
    return text;
}

std::optional<QList<ModuleSetting>> parseModuleText(const QString& text, const QString& fileName,
                                                    QString* error) {
    const std::optional<QList<platform::KeyLine>> lines =
        platform::parseKeyLines(text, fileName, error);
    if (!lines)
        return std::nullopt;
    QList<ModuleSetting> settings;
    for (const platform::KeyLine& line : *lines) {
        const QString where = QStringLiteral("%1:%2: ").arg(fileName).arg(line.line);
        // Checked before the key, so a foreign section is refused even if its keys have familiar
        // names.
        if (line.section != ModuleSection) {
            *error = where + texts::UnknownSection.text().arg(line.section);
            return std::nullopt;
        }
        // Empty values must pass, because writeModuleFile writes them for unset fields; skipping
        // them leaves the module's own value alone.
        if (line.key.isEmpty() || line.value.isEmpty() ||
            InformationKeys.contains(line.key.toLower()))
            continue;
        const Field* field = findField(line.key);
        if (!field) {
            *error = where + platform::texts::KeyUnknown.text().arg(
                                 line.key, fieldKeys().join(QStringLiteral(", ")));
            return std::nullopt;
        }
        QString accepted;
        const std::optional<QString> value = check(*field, line.value, &accepted);
        if (!value) {
            *error = where + platform::texts::ValueRefused.text().arg(QLatin1String(field->key),
                                                                      line.value, accepted);
            return std::nullopt;
        }
        // Settings keep the order of the lines and are applied in it, so of two for one key the
        // later stands.
        settings.append({QString::fromLatin1(field->key), *value, line.line});
    }
    return settings;
}

std::optional<QList<ModuleSetting>> readModuleFile(const QString& path, QString* error) {
    const std::optional<QString> text = platform::readTextFile(path, error);
    return text ? parseModuleText(*text, path, error) : std::nullopt;
}

// Settings must come from the parser: the result of findField is used without a null test. Fields
// not named keep their values, which is how a write changes just the listed keys.
void applyModuleSettings(ParameterArea& area, const QList<ModuleSetting>& settings) {
    for (const ModuleSetting& setting : settings)
        findField(setting.key)->set(area, setting.value);
}

} // namespace modsetup
