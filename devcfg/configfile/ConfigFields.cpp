#include "ConfigFields.h"

#include "CliTexts.h"
#include "CodePage.h"
#include "MacArgument.h"

#include <functional>
#include <vector>

namespace devcfg {
namespace {

using ItemsOf = std::function<QStringList(int port)>;

// How the values of one key are checked and brought to their canonical form.
struct Check {
    enum Kind { Ipv4, Number, Text, List, Mac } kind = Text;
    qint64 min = 0, max = 0; // Number: the range; Text: max is the width in bytes
    ItemsOf items;           // List: the shown texts, as written
    ItemsOf otherItems;      // List: the same texts in the other language, also read
};

Check ipv4() {
    return {Check::Ipv4, 0, 0, {}, {}};
}
Check number(qint64 min, qint64 max) {
    return {Check::Number, min, max, {}, {}};
}
Check text(int widthBytes) {
    return {Check::Text, 0, widthBytes, {}, {}};
}
Check mac() {
    return {Check::Mac, 0, 0, {}, {}};
}
Check list(ItemsOf items, ItemsOf otherItems = {}) {
    return {Check::List, 0, 0, std::move(items), std::move(otherItems)};
}
ItemsOf fixed(const QStringList& items) {
    return [items](int) { return items; };
}

template <typename Settings> struct Field {
    const char* key;
    Check check;
    std::function<QString(const Settings&)> get;
    std::function<void(Settings&, const QString&)> set;
};

template <typename Settings>
Field<Settings> textField(const char* key, Check check, QString Settings::*member) {
    return {key, std::move(check), [member](const Settings& s) { return s.*member; },
            [member](Settings& s, const QString& value) { s.*member = value; }};
}

// A list kept as its index; -1 (nothing selected) shows as an empty value.
// Only for lists whose items are the same on every port.
template <typename Settings>
Field<Settings> indexField(const char* key, Check check, int Settings::*member) {
    const QStringList items = check.items(0);
    return {key, std::move(check),
            [member, items](const Settings& s) {
                return s.*member >= 0 && s.*member < items.size() ? items[s.*member] : QString();
            },
            [member, items](Settings& s, const QString& value) {
                s.*member = int(items.indexOf(value));
            }};
}

const QStringList AddrTypeItems{QStringLiteral("DHCP/Auto IP"), QStringLiteral("Static IP")};
const QStringList AddrTypeChinese{QStringLiteral("DHCP/动态IP"), QStringLiteral("静态IP")};
const QStringList TcpStyleItems{QStringLiteral("Transparent transmission"),
                                QStringLiteral("As ID(No ID discard)"),
                                QStringLiteral("As ID(No ID Broadcast)")};
const QStringList TcpStyleChinese{QStringLiteral("透明传输"), QStringLiteral("按ID发送-无ID则丢弃"),
                                  QStringLiteral("按ID发送-无ID则群发")};
const QStringList FlagItems{QStringLiteral("no"), QStringLiteral("yes")};
constexpr qint64 MaxPort = 65535;

const std::vector<Field<BaseSettings>>& baseFields() {
    static const std::vector<Field<BaseSettings>> fields{
        indexField("ip_type", list(fixed(AddrTypeItems), fixed(AddrTypeChinese)),
                   &BaseSettings::addrTypeIndex),
        textField("static_ip", ipv4(), &BaseSettings::staticIP),
        textField("gateway", ipv4(), &BaseSettings::gatewayIP),
        textField("subnet_mask", ipv4(), &BaseSettings::subnetMask),
        textField("upnp_port", number(0, MaxPort), &BaseSettings::locationUrlPort),
        textField("http_port", number(0, MaxPort), &BaseSettings::httpServerPort),
        textField("device_id", number(0, MaxPort), &BaseSettings::id),
        textField("device_id_type", number(0, 3), &BaseSettings::idType),
        textField("device_name", text(16), &BaseSettings::modName),
        textField("user_mac", mac(), &BaseSettings::userMac),
        textField("user_name", text(6), &BaseSettings::userName),
        textField(PasswordKey, text(6), &BaseSettings::password),
    };
    return fields;
}

const std::vector<Field<PortSettings>>& portFields() {
    static const std::vector<Field<PortSettings>> fields{
        {"baud_rate", list(BaudRateItems), [](const PortSettings& s) { return s.baudRate; },
         [](PortSettings& s, const QString& value) { s.baudRate = value; }},
        indexField("parity", list(fixed(ParityItems())), &PortSettings::parityIndex),
        indexField("data_bits", list(fixed(DataBitsItems())), &PortSettings::dataBitsIndex),
        indexField("stop_bits", list(fixed(StopBitsItems())), &PortSettings::stopBitsIndex),
        {"flow_control", list(fixed(FlowControlItems())),
         [](const PortSettings& s) {
             const QStringList items = FlowControlItems();
             const int index = s.flowControlIndex.value_or(-1);
             return index >= 0 && index < items.size() ? items[index] : QString();
         },
         [](PortSettings& s, const QString& value) {
             s.flowControlIndex = int(FlowControlItems().indexOf(value));
         }},
        textField("local_port", number(0, MaxPort), &PortSettings::localPort),
        textField("remote_port", number(0, MaxPort), &PortSettings::remotePort),
        indexField("work_mode", list(fixed(WorkModeItems())), &PortSettings::workModeIndex),
        textField("remote_ip", text(30), &PortSettings::remoteAddress),
        textField("server_connect_count", number(1, 8), &PortSettings::tcpSvrCount),
        indexField("tcp_server_style", list(fixed(TcpStyleItems), fixed(TcpStyleChinese)),
                   &PortSettings::tcpStyleIndex),
        indexField("modbus_tcp", list(fixed(ModbusItems())), &PortSettings::modbusIndex),
        {"sync_baud_rate", list(fixed(FlagItems)),
         [](const PortSettings& s) { return FlagItems[s.rfc2217 ? 1 : 0]; },
         [](PortSettings& s, const QString& value) { s.rfc2217 = value == FlagItems[1]; }},
        textField("telnet_timeout", number(0, 255), &PortSettings::timeOut),
        textField("pack_time", number(0, 255), &PortSettings::packTime),
        textField("pack_len", number(0, 1023), &PortSettings::packLength),
    };
    return fields;
}

template <typename Settings>
const Field<Settings>* findField(const std::vector<Field<Settings>>& fields, const QString& key) {
    for (const Field<Settings>& field : fields) {
        if (key.compare(QLatin1String(field.key), Qt::CaseInsensitive) == 0)
            return &field;
    }
    return nullptr;
}

CheckedValue checkList(const Check& check, const QString& value, int port) {
    const QStringList items = check.items(port);
    const QStringList other = check.otherItems ? check.otherItems(port) : QStringList();
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (value.compare(items[i], Qt::CaseInsensitive) == 0 ||
            (i < other.size() && value == other[i]))
            return {items[i], {}};
    }
    return {std::nullopt,
            platform::texts::AcceptedOneOf.text().arg(items.join(QStringLiteral(", ")))};
}

CheckedValue checkNumber(const Check& check, const QString& value) {
    bool ok = false;
    const qint64 n = value.toLongLong(&ok);
    if (ok && n >= check.min && n <= check.max && !value.startsWith(QLatin1Char('+')))
        return {QString::number(n), {}};
    return {std::nullopt, platform::texts::AcceptedNumber.text().arg(check.min).arg(check.max)};
}

CheckedValue checkIpv4(const QString& value) {
    const QStringList parts = value.split(QLatin1Char('.'));
    bool valid = parts.size() == 4;
    QStringList canonical;
    for (const QString& part : parts) {
        bool ok = false;
        const uint n = part.toUInt(&ok);
        valid =
            valid && ok && n <= 255 && !part.isEmpty() && part.size() <= 3 && part.at(0).isDigit();
        canonical << QString::number(n);
    }
    if (valid)
        return {canonical.join(QLatin1Char('.')), {}};
    return {std::nullopt, platform::texts::AcceptedIpv4.text()};
}

CheckedValue checkValue(const Check& check, const QString& value, int port) {
    switch (check.kind) {
    case Check::Ipv4:
        return checkIpv4(value);
    case Check::Number:
        return checkNumber(check, value);
    case Check::Text:
        if (platform::toCp936(value).size() <= check.max)
            return {value, {}};
        return {std::nullopt, platform::texts::AcceptedText.text().arg(check.max)};
    case Check::List:
        return checkList(check, value, port);
    case Check::Mac:
        if (const auto mac = platform::parseMacArgument(value))
            return {platform::macSpacedText(*mac), {}};
        return {std::nullopt,
                platform::texts::AcceptedMac.text().arg(platform::texts::MacForms.text())};
    }
    return {std::nullopt, {}};
}

template <typename Settings> QStringList keysOf(const std::vector<Field<Settings>>& fields) {
    QStringList keys;
    for (const Field<Settings>& field : fields)
        keys << QLatin1String(field.key);
    return keys;
}

} // namespace

std::optional<QString> CanonicalKey(RecordKind record, const QString& key) {
    const char* found = nullptr;
    if (record == RecordKind::Base) {
        if (const auto* field = findField(baseFields(), key))
            found = field->key;
    } else if (const auto* field = findField(portFields(), key)) {
        found = field->key;
    }
    return found ? std::optional(QString::fromLatin1(found)) : std::nullopt;
}

CheckedValue CheckValue(RecordKind record, const QString& key, const QString& value, int port) {
    if (record == RecordKind::Base)
        return checkValue(findField(baseFields(), key)->check, value, port);
    return checkValue(findField(portFields(), key)->check, value, port);
}

QStringList RecordKeys(RecordKind record) {
    return record == RecordKind::Base ? keysOf(baseFields()) : keysOf(portFields());
}

QString BaseValue(const BaseSettings& base, const QString& key) {
    return findField(baseFields(), key)->get(base);
}

QString PortValue(const PortSettings& port, const QString& key) {
    return findField(portFields(), key)->get(port);
}

void SetBaseValue(BaseSettings& base, const QString& key, const QString& value) {
    findField(baseFields(), key)->set(base, value);
}

void SetPortValue(PortSettings& port, const QString& key, const QString& value) {
    findField(portFields(), key)->set(port, value);
}

} // namespace devcfg
