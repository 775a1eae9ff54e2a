#include "ConfigRecord.h"

#include "Hex_Bin.h"
#include "Module_Lang.h"

#include <QStringList>

#include <cmath>
#include <limits>
#include <numeric>

namespace modsetup {

namespace {

// Record offsets.
constexpr int TargetIpAt = 0;
constexpr int TargetPortAt = 4;
constexpr int ModuleIpAt = 6;
constexpr int OwnPortAt = 10;
constexpr int GatewayAt = 12;
constexpr int WorkModeAt = 16;
// Three bytes, 17 to 19, which is where the limit MaxBaudRate comes from.
constexpr int BaudRateAt = 17;
constexpr int SerialFormatAt = 20;
// Two bytes, 21 and 22, with the high byte first, unlike the ports.
constexpr int DeviceIdAt = 21;
constexpr int WorkFlagsAt = 23;
constexpr int SubnetMaskAt = 24;

// Offsets above count from the start of the record; the frame has its head and code bytes in front
// of it.
constexpr int frameAt(int recordOffset) {
    return recordOffset + FrameRecordOffset;
}

constexpr int MaxBaudRate = 0xFFFFFF;
constexpr int MaxPort = 0xFFFF;
constexpr int MaxDeviceId = 0xFFFF;

// Accepts ASCII digits alone. QChar::isDigit would also take digits of other scripts, for which
// subtracting '0' gives wrong values.
bool isDecimalDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Gives the index of the first character that is not a digit, or from itself when there is no
// digit there.
int digitsFrom(const QString& text, int from) {
    while (from < text.size() && isDecimalDigit(text.at(from)))
        ++from;
    return from;
}

// Rounds halves to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
// The range is checked before the cast, because converting a double that does not fit an int is
// undefined.
std::optional<int> roundedInteger(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    const double rounded = std::nearbyint(value);
    if (rounded < std::numeric_limits<int>::min() || rounded > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(rounded);
}

// Gives the code back if the list offers it, else nullopt, so a code from a frame cannot select an
// entry that does not exist.
template <std::size_t N>
std::optional<int> itemWithData(const std::array<ListItem, N>& items, int code) {
    for (const ListItem& item : items) {
        if (item.data == code)
            return item.data;
    }
    return std::nullopt;
}

// The casts to quint8 keep bytes from 0x80 up from turning negative. Bytes DC 05 give 0x05DC,
// which is 1500. The caller must make sure that at + 1 lies inside the frame.
int le16(const QByteArray& frame, int at) {
    return static_cast<quint8>(frame[at]) | static_cast<quint8>(frame[at + 1]) << 8;
}

// A view without a copy: the byte array must outlive it and stay unchanged.
std::span<const quint8> asBytes(const QByteArray& bytes) {
    return {reinterpret_cast<const quint8*>(bytes.constData()),
            static_cast<std::size_t>(bytes.size())};
}

// Sets error and gives nullopt, for makecfgbuf's refusals.
std::nullopt_t refuse(QString* error, const QString& reason) {
    // A caller that does not need the reason may pass null.
    if (error)
        *error = reason;
    return std::nullopt;
}

// A number text for a field of the given maximum, as Getstringbuf gives it; nullopt when
// it is not a number, negative or above maximum.
std::optional<std::array<quint8, 4>> numberField(const QString& text, int maximum) {
    const auto bytes = Getstringbuf(text);
    if (!bytes)
        return std::nullopt;
    const int value = (*bytes)[0] | (*bytes)[1] << 8 | (*bytes)[2] << 16 | (*bytes)[3] << 24;
    // A negative number arrives here as such: "-1" becomes four FF bytes, which join to -1 again.
    // For a port, "70000" is refused because it exceeds 65535.
    if (value < 0 || value > maximum)
        return std::nullopt;
    // All four bytes are returned even for a narrower field; the limit ensures that the surplus
    // high bytes are zero.
    return bytes;
}

} // namespace

// The leading decimal number of a text ("12.6abc" is 12.6, no number is 0).
double leadingNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    // A sign is not part of the number: "-5" leaves an empty text here and so gives 0.
    int end = digitsFrom(trimmed, 0);
    if (end < trimmed.size() && trimmed.at(end) == QLatin1Char('.'))
        end = digitsFrom(trimmed, end + 1);
    bool ok = false;
    const double value = trimmed.left(end).toDouble(&ok);
    return ok ? value : 0.0;
}

// Packs the data bits code into bits 0 and 1, the stop bits code into bit 2 and parity into bits 3
// to 5. Parity 1, data bits 3 and stop bits 1 give 8 + 3 + 4 = 0x0F. One missing choice makes the
// whole byte unavailable.
std::optional<quint8> getcomset(const SerialFormat& format) {
    if (!format.parity || !format.dataBits || !format.stopBits)
        return std::nullopt;
    return static_cast<quint8>((*format.parity << 3 | *format.dataBits | *format.stopBits << 2) &
                               0x3F);
}

// Undoes getcomset: 0x0F gives the codes 1, 3 and 1. Each part is looked up by itself, so one
// unknown code leaves the other two usable.
SerialFormat setcomset(quint8 formatByte) {
    return {itemWithData(ParityItems, (formatByte & 0x38) >> 3),
            itemWithData(DataBitsItems, formatByte & 3),
            itemWithData(StopBitsItems, (formatByte & 4) >> 2)};
}

// Flag i becomes bit i, so flags 0 and 2 alone give 5. setWorkFlag reads the bits back in the same
// order.
quint8 getWorkFlag(const WorkFlags& flags) {
    quint8 result = 0;
    for (std::size_t bit = 0; bit < flags.size(); ++bit) {
        if (flags[bit])
            result |= static_cast<quint8>(1u << bit);
    }
    return result;
}

WorkFlags setWorkFlag(quint8 flagByte) {
    WorkFlags flags{};
    for (std::size_t bit = 0; bit < flags.size(); ++bit)
        flags[bit] = (flagByte >> bit & 1) != 0;
    return flags;
}

std::optional<std::array<quint8, 4>> Getipbuf(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() < 4)
        return std::nullopt;
    std::array<quint8, 4> bytes{};
    for (int i = 0; i < 4; ++i) {
        const double value = leadingNumber(parts[3 - i]);
        if (value > 255)
            return std::nullopt;
        bytes[i] = static_cast<quint8>(value);
    }
    return bytes;
}

// The whole text must be a number here, unlike with leadingNumber: "12.6" gives 13, stored as 0D
// 00 00 00, but "12.6abc" gives nullopt. Negative numbers pass in two's complement; numberField
// sorts them out.
std::optional<std::array<quint8, 4>> Getstringbuf(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    const auto integer = roundedInteger(value);
    if (!integer)
        return std::nullopt;
    const auto bits = static_cast<quint32>(*integer);
    return std::array<quint8, 4>{static_cast<quint8>(bits), static_cast<quint8>(bits >> 8),
                                 static_cast<quint8>(bits >> 16), static_cast<quint8>(bits >> 24)};
}

QString getipstr(std::span<const quint8> frame, int offset) {
    // The negative case is tested first, as the cast would turn it into a huge value. An address
    // that does not fit in the frame gives an empty text.
    if (offset < 0 || static_cast<std::size_t>(offset) + 4 > frame.size())
        return {};
    return QStringLiteral("%1.%2.%3.%4")
        .arg(frame[offset + 3])
        .arg(frame[offset + 2])
        .arg(frame[offset + 1])
        .arg(frame[offset]);
}

// Overwrites what is already there and drops bytes that would land outside the frame.
void Fill(std::span<quint8> frame, std::span<const quint8> bytes, int offset) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::size_t at = static_cast<std::size_t>(offset) + i;
        if (offset >= 0 && at < frame.size())
            frame[at] = bytes[i];
    }
}

// The sum modulo 256: F0 and 20 add up to 0x110, which leaves 0x10.
quint8 checksum(std::span<const quint8> bytes) {
    return static_cast<quint8>(std::accumulate(bytes.begin(), bytes.end(), 0u));
}

// All checks come before the first byte is written, so a refusal gives no half-filled frame. The
// first failed check supplies the reason.
std::optional<ConfigFrame> makecfgbuf(const ParameterArea& area, QString* error) {
    const auto targetIp = Getipbuf(area.targetIp);
    const auto moduleIp = Getipbuf(area.moduleIp);
    const auto gateway = Getipbuf(area.gateway);
    const auto subnetMask = Getipbuf(area.subnetMask);
    if (!targetIp || !moduleIp || !gateway || !subnetMask)
        return refuse(error, QStringLiteral("invalid IP address"));
    const auto targetPort = numberField(area.targetPort, MaxPort);
    const auto ownPort = numberField(area.ownPort, MaxPort);
    if (!targetPort || !ownPort)
        return refuse(error, QStringLiteral("invalid port"));
    const auto baudRate = numberField(area.baudRate, MaxBaudRate);
    if (!baudRate)
        return refuse(error, QStringLiteral("invalid baud rate"));
    if (area.workMode < 0 || area.workMode >= static_cast<int>(WorkModeItems.size()))
        return refuse(error, QStringLiteral("no work mode"));
    const auto formatByte = getcomset(area.serialFormat);
    if (!formatByte)
        return refuse(error, QStringLiteral("no serial format"));
    // More lenient than the ports: text after the number is ignored and an empty field counts as
    // 0. There is no test for negative values because leadingNumber reads no sign.
    const auto deviceId = roundedInteger(leadingNumber(area.deviceId));
    if (!deviceId || *deviceId > MaxDeviceId)
        return refuse(error, QStringLiteral("invalid device ID"));

    // The order matters: each later write overwrites the surplus bytes of the four-byte
    // number before it, which is how the 16- and 24-bit fields get their width.
    ConfigFrame frame{};
    frame[0] = FrameHead;
    frame[1] = WriteConfigCode;
    Fill(frame, *targetIp, frameAt(TargetIpAt));
    // Covers record bytes 4 to 7; the module IP then takes over 6 and 7. The module's own port and
    // the gateway overlap in the same way at 12 and 13.
    Fill(frame, *targetPort, frameAt(TargetPortAt));
    Fill(frame, *moduleIp, frameAt(ModuleIpAt));
    Fill(frame, *ownPort, frameAt(OwnPortAt));
    Fill(frame, *gateway, frameAt(GatewayAt));
    // 115200 is 0x01C200, written as 00 C2 01 00 to record bytes 17 to 20. The serial format must
    // follow, as it belongs in byte 20.
    Fill(frame, *baudRate, frameAt(BaudRateAt));
    frame[frameAt(WorkModeAt)] = static_cast<quint8>(area.workMode);
    frame[frameAt(SerialFormatAt)] = *formatByte;
    // 300 is stored as 1 and 44; showcfg joins them as 1 * 256 + 44.
    frame[frameAt(DeviceIdAt)] = static_cast<quint8>(*deviceId / 256);
    frame[frameAt(DeviceIdAt) + 1] = static_cast<quint8>(*deviceId % 256);
    frame[frameAt(WorkFlagsAt)] = getWorkFlag(area.workFlags);
    Fill(frame, *subnetMask, frameAt(SubnetMaskAt));
    // Has to come last, when the record is complete. The head and code bytes are not part of the
    // sum.
    frame[FrameChecksumOffset] =
        checksum(std::span(frame).subspan(FrameRecordOffset, ConfigRecordSize));
    return frame;
}

bool frameAccepted(const QByteArray& frame) {
    // The checksum byte itself must be present before it is read.
    if (frame.size() <= FrameChecksumOffset)
        return false;
    const auto bytes = asBytes(frame);
    const quint8 sum = checksum(bytes.subspan(FrameRecordOffset, ConfigRecordSize));
    if (sum == bytes[FrameChecksumOffset])
        return true;
    // The second accepted form has one more byte in front of its checksum and counts it in. With a
    // record sum of 0x10, the bytes 05 15 pass, since 0x10 + 0x05 is 0x15.
    return frame.size() > FrameChecksumOffset + 1 &&
           static_cast<quint8>(sum + bytes[FrameChecksumOffset]) == bytes[FrameChecksumOffset + 1];
}

// Both checks come before the first assignment, so area is unchanged when the result is false.
// Without verify, a frame that ends right after the record is enough.
bool showcfg(const QByteArray& frame, bool verify, ParameterArea& area) {
    if (frame.size() < FrameRecordOffset + ConfigRecordSize)
        return false;
    if (verify && !frameAccepted(frame))
        return false;
    const auto bytes = asBytes(frame);
    area.targetIp = getipstr(bytes, frameAt(TargetIpAt));
    area.moduleIp = getipstr(bytes, frameAt(ModuleIpAt));
    area.gateway = getipstr(bytes, frameAt(GatewayAt));
    area.subnetMask = getipstr(bytes, frameAt(SubnetMaskAt));
    area.targetPort = QString::number(le16(frame, frameAt(TargetPortAt)));
    area.ownPort = QString::number(le16(frame, frameAt(OwnPortAt)));
    // The third byte supplies bits 16 to 23: 00 C2 01 gives 49664 + 65536 = 115200.
    area.baudRate =
        QString::number(le16(frame, frameAt(BaudRateAt)) | bytes[frameAt(BaudRateAt) + 2] << 16);
    // A mode outside the list leaves the earlier choice standing.
    if (bytes[frameAt(WorkModeAt)] < WorkModeItems.size())
        area.workMode = bytes[frameAt(WorkModeAt)];
    const SerialFormat shown = setcomset(bytes[frameAt(SerialFormatAt)]);
    // An unknown parity code keeps the earlier choice, whereas unknown data or stop bits clear
    // theirs, after which makecfgbuf refuses until one is chosen.
    if (shown.parity)
        area.serialFormat.parity = shown.parity;
    area.serialFormat.dataBits = shown.dataBits;
    area.serialFormat.stopBits = shown.stopBits;
    area.deviceId =
        QString::number(bytes[frameAt(DeviceIdAt)] * 256 + bytes[frameAt(DeviceIdAt) + 1]);
    area.workFlags = setWorkFlag(bytes[frameAt(WorkFlagsAt)]);
    return true;
}

// Wraps a bare record so that it passes frameAccepted and can go to showcfg like a received
// answer.
QByteArray frameOfRecord(const ConfigRecord& record) {
    ConfigFrame frame{};
    frame[0] = FrameHead;
    frame[1] = ConfigAnswerCodeAlt;
    Fill(frame, record, FrameRecordOffset);
    frame[FrameChecksumOffset] = checksum(record);
    return toByteArray(frame);
}

// Takes out the record alone; the checksum is neither tested nor kept.
ConfigRecord recordOfFrame(const ConfigFrame& frame) {
    ConfigRecord record{};
    std::copy_n(frame.begin() + FrameRecordOffset, ConfigRecordSize, record.begin());
    return record;
}

// Copies the bytes, so the result does not depend on the span's storage.
QByteArray toByteArray(std::span<const quint8> bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

QString frameLogText(const ConfigFrame& frame, const LangTable& lang) {
    return lang.getlang(QStringLiteral("lang_canshu")) + hexBytes(toByteArray(frame));
}

QString recordLogText(const QByteArray& frame, const LangTable& lang) {
    // Logs the record without head, code and checksum, whereas frameLogText shows the whole frame.
    // For a short frame, mid() gives the bytes there are.
    return QStringLiteral("\r\n") + lang.getlang(QStringLiteral("lang_configStr")) +
           hexBytes(frame.mid(FrameRecordOffset, ConfigRecordSize));
}

} // namespace modsetup
