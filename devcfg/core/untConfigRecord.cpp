#include "untConfigRecord.h"

#include "CodePage.h"
#include "untPublic.h"

#include <algorithm>
#include <limits>

namespace devcfg {
namespace {

// Base record offsets.
constexpr int AddrTypeAt = 3, LocationUrlPortAt = 4, HttpServerPortAt = 6, StaticIPAt = 9,
              GatewayIPAt = 13, SubnetMaskAt = 17, ModNameAt = 21, UserNameAt = 37, PasswordAt = 43,
              IdAt = 50, IdTypeAt = 52, UserMacAt = 53;
// Both widths are in bytes, not characters: a Chinese character takes two.
constexpr int ModNameWidth = 16, LoginWidth = 6;
constexpr quint8 StaticAddressFlag = 0x80;

// Port record offsets.
constexpr int BaudRateAt = 0, DataBitsAt = 4, ParityAt = 5, StopBitsAt = 6, FlowControlAt = 7,
              TimeOutAt = 8, LocalPortAt = 12, RemotePortAt = 14, RemoteAddressAt = 16,
              FlagsAt = 50, WorkModeAt = 51, PackLengthAt = 52, PackTimeAt = 56, TcpServerAt = 58;
constexpr int RemoteAddressWidth = 30;
constexpr quint8 ModbusBit = 0x04, Rfc2217Bit = 0x08;
// The data bits byte holds the number itself, so list index 0 is stored as 5 and index 3 as 8.
constexpr int DataBitsBase = 5;
// Position is the index in FlowControlItems, value is the stored byte: None 1, Hardware 3, RS485
// 5. The two lists must stay in step.
constexpr std::array<quint8, 3> FlowControlCodes = {1, 3, 5};

// Starts at the highest byte and shifts it up as lower ones follow: D2 07 gives 0x07D2, 2002. The
// width may be at most 4, the size of the result.
quint32 readLittleEndian(const quint8* field, int width) {
    quint32 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | field[i];
    return value;
}

// Stores the low width bytes, lowest first, so 2002 in two bytes becomes D2 07. Higher bits are
// dropped, and the width may not exceed 4.
void writeLittleEndian(quint32 value, quint8* field, int width) {
    for (int i = 0; i < width; ++i)
        field[i] = static_cast<quint8>(value >> (8 * i));
}

QString littleEndianText(const quint8* field, int width) {
    return QString::number(readLittleEndian(field, width));
}

// The field is written only after the whole text has converted, so a failure leaves it as it was.
bool numberTextToField(const QString& text, quint8* field, int width) {
    const std::optional<quint32> value = TextToWholeNumber(text);
    if (!value)
        return false;
    writeLittleEndian(*value, field, width);
    return true;
}

bool macTextToField(const QString& text, quint8* field) {
    // MacTextToBytes may fill some bytes before it fails; the temporary keeps such a
    // half-converted address out of the record.
    quint8 converted[6];
    if (!MacTextToBytes(text, converted))
        return false;
    std::copy(std::begin(converted), std::end(converted), field);
    return true;
}

// index + base when the index is in 0..count-1; -1 otherwise.
int indexFromByte(quint8 byte, int base, int count) {
    // Byte 8 with base 5 and count 4 gives index 3; byte 0 with base 1 gives -1, shown as no
    // selection.
    const int index = byte - base;
    return index >= 0 && index < count ? index : -1;
}

// Reverses indexFromByte. A negative index writes nothing, so a byte the list could not show
// survives decoding and encoding.
void writeIndex(int index, int base, quint8& byte) {
    if (index >= 0)
        byte = static_cast<quint8>(index + base);
}

QStringList commonBaudRates() {
    return {"110",   "300",   "600",   "1200",  "2400",   "4800",   "9600",
            "14400", "19200", "38400", "57600", "115200", "230400", "256000"};
}

} // namespace

// A 193-byte reply leaves bytes 193 to 255, the third port record, as they were. Anything beyond
// the image size is cut off.
void StoreConfigReply(ConfigImage& image, const QByteArray& reply) {
    const auto count = std::min<qsizetype>(reply.size(), ConfigImageSize);
    std::copy_n(reinterpret_cast<const quint8*>(reply.constData()), count, image.begin());
}

QString Ipv4FieldToText(const quint8* field) {
    return DottedIpv4Text(field[3], field[2], field[1], field[0]);
}

bool Ipv4TextToField(const QString& text, quint8* field) {
    QString compact = text;
    compact.remove(QLatin1Char(' '));
    const QStringList numbers = compact.split(QLatin1Char('.'));
    if (numbers.size() > 4)
        return false;
    quint8 converted[4];
    std::copy_n(field, 4, converted);
    for (int i = 0; i < numbers.size(); ++i) {
        const std::optional<quint8> value = DottedOctet(numbers[i]);
        if (!value)
            return false;
        const bool last = i == numbers.size() - 1;
        converted[last ? 0 : 3 - i] = *value;
    }
    std::copy_n(converted, 4, field);
    return true;
}

std::optional<quint8> DottedOctet(const QString& number) {
    const bool digitsOnly =
        !number.isEmpty() && number.size() <= 3 &&
        std::all_of(number.cbegin(), number.cend(), [](QChar c) { return c.isDigit(); });
    const int value = digitsOnly ? number.toInt() : -1;
    if (value < 0 || value > 255)
        return std::nullopt;
    return quint8(value);
}

std::optional<quint32> TextToWholeNumber(const QString& text) {
    bool ok = false;
    // Parsed in 64 bits so that the range can be checked before narrowing.
    const qint64 value = text.toLongLong(&ok, 10);
    // Four-byte fields show unsigned, so every value shown must convert back.
    if (!ok || value < std::numeric_limits<qint32>::min() ||
        value > std::numeric_limits<quint32>::max())
        return std::nullopt;
    // Negative numbers become their two's complement bits: -1 turns into 4294967295.
    return static_cast<quint32>(value);
}

QString CharFieldToText(const quint8* field, int width) {
    const auto* chars = reinterpret_cast<const char*>(field);
    // A text that fills its field has no zero byte, so the search for the end must stop at width.
    return platform::fromCp936(QByteArray(chars, static_cast<int>(qstrnlen(chars, width))));
}

void TextToCharField(const QString& text, quint8* field, int width) {
    if (text == CharFieldToText(field, width))
        return;
    const QByteArray bytes = platform::toCp936Limited(text, width);
    std::fill_n(field, width, quint8(0));
    std::copy(bytes.cbegin(), bytes.cend(), field);
}

// The extra rates go at the end, so the indexes of the common ones are the same for every port.
QStringList BaudRateItems(int port) {
    QStringList items = commonBaudRates();
    if (port > 0)
        items << "460800"
              << "1024000";
    return items;
}
// The stored byte is the list index plus 1, so NONE is 1 and SPACE is 5. Reordering the items
// would change what is written to the module.
QStringList ParityItems() {
    return {"NONE", "ODD", "EVEN", "MARK", "SPACE"};
}
QStringList DataBitsItems() {
    return {"5", "6", "7", "8"};
}
QStringList StopBitsItems() {
    return {"1", "2"};
}
QStringList FlowControlItems() {
    return {"None", "Hardware", "RS485"};
}
// Same order as the WorkMode enum. The index is stored unchanged, and PortEnablingFor relies on it
// too.
QStringList WorkModeItems() {
    return {"UDP",          "TCP Client",    "UDP Server", "TCP Server",
            "HTTPD Client", "Web to Serial", "TCP Auto"};
}
QStringList ModbusItems() {
    return {"None", "Modbus-M"};
}

BaseSettings DecodeBaseRecord(const quint8* record) {
    BaseSettings s;
    // Only the top bit decides; encoding a selected type replaces the whole byte with 80 or 00.
    s.addrTypeIndex = (record[AddrTypeAt] & StaticAddressFlag) ? 1 : 0;
    s.locationUrlPort = littleEndianText(record + LocationUrlPortAt, 2);
    s.httpServerPort = littleEndianText(record + HttpServerPortAt, 2);
    s.staticIP = Ipv4FieldToText(record + StaticIPAt);
    s.gatewayIP = Ipv4FieldToText(record + GatewayIPAt);
    s.subnetMask = Ipv4FieldToText(record + SubnetMaskAt);
    s.modName = CharFieldToText(record + ModNameAt, ModNameWidth);
    s.userName = CharFieldToText(record + UserNameAt, LoginWidth);
    s.password = CharFieldToText(record + PasswordAt, LoginWidth);
    s.id = littleEndianText(record + IdAt, 2);
    s.idType = QString::number(record[IdTypeAt]);
    s.userMac = MacBytesToText(record + UserMacAt);
    return s;
}

// A false result can leave the record partly changed: with a bad gateway address, the address
// type, both ports and the static address are already new.
bool EncodeBaseRecord(const BaseSettings& s, quint8* record) {
    if (s.addrTypeIndex >= 0)
        record[AddrTypeAt] = s.addrTypeIndex != 0 ? StaticAddressFlag : 0x00;
    // Returns true so that the text fields, which are cut rather than refused, can take their
    // place in the && chain.
    const auto charField = [](const QString& text, quint8* field, int width) {
        TextToCharField(text, field, width);
        return true;
    };
    // Panel order; the first field that cannot be converted ends the encoding.
    return numberTextToField(s.locationUrlPort, record + LocationUrlPortAt, 2) &&
           numberTextToField(s.httpServerPort, record + HttpServerPortAt, 2) &&
           Ipv4TextToField(s.staticIP, record + StaticIPAt) &&
           Ipv4TextToField(s.gatewayIP, record + GatewayIPAt) &&
           Ipv4TextToField(s.subnetMask, record + SubnetMaskAt) &&
           charField(s.modName, record + ModNameAt, ModNameWidth) &&
           charField(s.userName, record + UserNameAt, LoginWidth) &&
           charField(s.password, record + PasswordAt, LoginWidth) &&
           numberTextToField(s.id, record + IdAt, 2) &&
           numberTextToField(s.idType, record + IdTypeAt, 1) &&
           macTextToField(s.userMac, record + UserMacAt);
}

// Cannot fail: a byte outside its list becomes -1, or an empty option for flow control.
PortSettings DecodePortRecord(const quint8* record) {
    PortSettings s;
    s.baudRate = littleEndianText(record + BaudRateAt, 4);
    s.dataBitsIndex = indexFromByte(record[DataBitsAt], DataBitsBase, 4);
    s.parityIndex = indexFromByte(record[ParityAt], 1, 5);
    s.stopBitsIndex = indexFromByte(record[StopBitsAt], 1, 2);
    const auto flow =
        std::find(FlowControlCodes.cbegin(), FlowControlCodes.cend(), record[FlowControlAt]);
    if (flow != FlowControlCodes.cend())
        s.flowControlIndex = static_cast<int>(flow - FlowControlCodes.cbegin());
    s.timeOut = littleEndianText(record + TimeOutAt, 4);
    s.localPort = littleEndianText(record + LocalPortAt, 2);
    s.remotePort = littleEndianText(record + RemotePortAt, 2);
    s.remoteAddress = CharFieldToText(record + RemoteAddressAt, RemoteAddressWidth);
    s.modbusIndex = (record[FlagsAt] & ModbusBit) ? 1 : 0;
    s.rfc2217 = (record[FlagsAt] & Rfc2217Bit) != 0;
    s.workModeIndex = indexFromByte(record[WorkModeAt], 0, 7);
    s.packLength = littleEndianText(record + PackLengthAt, 4);
    s.packTime = QString::number(record[PackTimeAt]);
    // One byte holds two values, the connection count in the high four bits and the style index
    // plus 1 in the low four. 0x42 means 4 connections and style index 1.
    s.tcpSvrCount = QString::number(record[TcpServerAt] >> 4);
    s.tcpStyleIndex = indexFromByte(record[TcpServerAt] & 0x0F, 1, TcpStyleCount);
    return s;
}

// Converts all seven numbers before building a result, so one bad text rejects the whole page. An
// unselected baud rate is empty text and rejects it as well.
std::optional<PortValues> ConvertPortSettings(const PortSettings& s) {
    const auto timeOut = TextToWholeNumber(s.timeOut);
    const auto localPort = TextToWholeNumber(s.localPort);
    const auto remotePort = TextToWholeNumber(s.remotePort);
    const auto packLength = TextToWholeNumber(s.packLength);
    const auto packTime = TextToWholeNumber(s.packTime);
    const auto tcpSvrCount = TextToWholeNumber(s.tcpSvrCount);
    const auto baudRate = TextToWholeNumber(s.baudRate);
    if (!timeOut || !localPort || !remotePort || !packLength || !packTime || !tcpSvrCount ||
        !baudRate)
        return std::nullopt;
    PortValues v;
    v.baudRate = *baudRate;
    v.dataBitsIndex = s.dataBitsIndex;
    v.parityIndex = s.parityIndex;
    v.stopBitsIndex = s.stopBitsIndex;
    // An undecided flow control becomes -1, which EncodePortRecord takes as leaving the byte
    // alone.
    v.flowControlIndex = s.flowControlIndex.value_or(-1);
    v.timeOut = *timeOut;
    v.localPort = *localPort;
    v.remotePort = *remotePort;
    v.remoteAddress = s.remoteAddress;
    v.modbusIndex = s.modbusIndex;
    v.rfc2217 = s.rfc2217;
    v.workModeIndex = s.workModeIndex;
    v.packLength = *packLength;
    v.packTime = *packTime;
    v.tcpSvrCount = *tcpSvrCount;
    v.tcpStyleIndex = s.tcpStyleIndex;
    return v;
}

// The record should already hold the module's current bytes, since parts of it are read back and
// kept.
void EncodePortRecord(const PortValues& v, quint8* record) {
    writeLittleEndian(static_cast<quint32>(v.baudRate), record + BaudRateAt, 4);
    writeIndex(v.dataBitsIndex, DataBitsBase, record[DataBitsAt]);
    writeIndex(v.parityIndex, 1, record[ParityAt]);
    writeIndex(v.stopBitsIndex, 1, record[StopBitsAt]);
    if (v.flowControlIndex >= 0 && v.flowControlIndex < int(FlowControlCodes.size()))
        record[FlowControlAt] = FlowControlCodes[v.flowControlIndex];
    writeLittleEndian(static_cast<quint32>(v.timeOut), record + TimeOutAt, 4);
    writeLittleEndian(static_cast<quint32>(v.localPort), record + LocalPortAt, 2);
    writeLittleEndian(static_cast<quint32>(v.remotePort), record + RemotePortAt, 2);
    TextToCharField(v.remoteAddress, record + RemoteAddressAt, RemoteAddressWidth);

    // Modbus TCP only means something to the TCP modes; an unselected list keeps the bit.
    const int workMode = v.workModeIndex >= 0 ? v.workModeIndex : record[WorkModeAt];
    quint8& flags = record[FlagsAt];
    // Choosing Modbus sets the bit only for TCP Client and TCP Server; in the other modes it is
    // cleared. Without a selection the bit stays, whatever the mode.
    if (v.modbusIndex >= 0) {
        const bool tcpMode = workMode == wmTcpClient || workMode == wmTcpServer;
        flags = (v.modbusIndex != 0 && tcpMode) ? (flags | ModbusBit) : (flags & ~ModbusBit);
    }
    // A plain on/off value has no unselected state, so this bit is written every time. The
    // remaining flag bits are preserved.
    flags = v.rfc2217 ? (flags | Rfc2217Bit) : (flags & ~Rfc2217Bit);
    writeIndex(v.workModeIndex, 0, record[WorkModeAt]);

    writeLittleEndian(static_cast<quint32>(v.packLength), record + PackLengthAt, 4);
    record[PackTimeAt] = static_cast<quint8>(v.packTime);
    // Without a selected style the old low four bits are carried over, even if they match no list
    // entry.
    const int styleNibble =
        v.tcpStyleIndex >= 0 ? v.tcpStyleIndex + 1 : (record[TcpServerAt] & 0x0F);
    // Multiplying by 16 moves the count to the high four bits: count 4 with style index 1 gives 4
    // * 16 + 2 = 0x42. Only the low four bits of the count fit.
    record[TcpServerAt] =
        static_cast<quint8>(static_cast<quint32>(v.tcpSvrCount) * 16u + quint32(styleNibble));
}

// The values stand in the order Modbus, TCP server, remote address. Modbus is enabled for the same
// two modes in which EncodePortRecord can set its bit. An index of -1 falls to the default and
// yields no answer.
std::optional<PortEnabling> PortEnablingFor(int workModeIndex) {
    switch (workModeIndex) {
    case wmUdp:
        return PortEnabling{false, false, true};
    case wmTcpClient:
        return PortEnabling{true, false, true};
    case wmUdpServer:
        return PortEnabling{false, false, false};
    case wmTcpServer:
        return PortEnabling{true, true, false};
    case wmHttpdClient:
    case wmWebToSerial:
    case wmTcpAuto:
        return PortEnabling{false, false, true};
    default:
        return std::nullopt;
    }
}

} // namespace devcfg
