/*
 * Converts between raw protocol bytes and the text forms shown to the user, and assembles the
 * request datagrams. BuildCommand is where the parts meet: it lays out the header, has
 * MacTextToBytes and PutLoginField fill their fields in place, copies the payload and closes with
 * a checksum. The text makers write into fixed stack buffers sized for their longest result, then
 * build the QString once.
 */
#include "untPublic.h"

#include "CodePage.h"
#include "untCheckSum.h"

#include <algorithm>

namespace devcfg {
namespace {

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

QString withoutSpaces(const QString& text) {
    QString result = text;
    result.remove(QLatin1Char(' '));
    return result;
}

} // namespace

bool MacTextToBytes(const QString& text, quint8* out6) {
    const QString digits = withoutSpaces(text);
    for (qsizetype i = 0; i < 6; ++i) {
        // The length is tested pair by pair, so "00 11 2" writes two bytes and fails at the third
        // pair. Digits after the twelfth are not looked at.
        if (digits.size() < 2 * i + 2)
            return false;
        const int high = hexDigit(digits[2 * i]);
        const int low = hexDigit(digits[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        out6[i] = static_cast<quint8>(high * 16 + low);
    }
    return true;
}

// These texts are made for every search reply, thousands at a time: built by hand, not
// through QString::arg.
namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

char* putHexByte(char* out, quint8 value) {
    *out++ = HexDigits[value >> 4];
    *out++ = HexDigits[value & 0x0F];
    return out;
}

char* putDecimalByte(char* out, quint8 value) {
    // Leading zeros are dropped, inner ones kept: 7 gives "7", while 105 gives '1', then 105 / 10
    // % 10 = '0', then '5'.
    if (value >= 100)
        *out++ = static_cast<char>('0' + value / 100);
    if (value >= 10)
        *out++ = static_cast<char>('0' + value / 10 % 10);
    *out++ = static_cast<char>('0' + value % 10);
    return out;
}

} // namespace

QString MacBytesToText(const quint8* mac6) {
    // Twelve digits and five spaces. There is no terminator, so the length goes to fromLatin1
    // explicitly.
    char text[17];
    char* out = text;
    for (int i = 0; i < 6; ++i) {
        if (i > 0)
            *out++ = ' ';
        out = putHexByte(out, mac6[i]);
    }
    return QString::fromLatin1(text, out - text);
}

QString HexByteText(quint8 value) {
    char text[2];
    putHexByte(text, value);
    return QString::fromLatin1(text, 2);
}

QString DottedIpv4Text(quint8 first, quint8 second, quint8 third, quint8 fourth) {
    char text[15];
    char* out = text;
    for (const quint8 octet : {first, second, third, fourth}) {
        if (out != text)
            *out++ = '.';
        out = putDecimalByte(out, octet);
    }
    return QString::fromLatin1(text, out - text);
}

void PutLoginField(QByteArray& buffer, int offset, const QString& text) {
    const QByteArray bytes = platform::toCp936Limited(withoutSpaces(text), LoginFieldSize);
    // The whole field is written, so a shorter text leaves nothing of the earlier content behind.
    for (int i = 0; i < LoginFieldSize; ++i)
        buffer[offset + i] = i < bytes.size() ? bytes[i] : '\0';
}

QByteArray BuildSearchRequest() {
    return QByteArray("\xFF\x01\x01\x02", 4);
}

QByteArray BuildCommand(const QString& macText, quint8 code, const QString& userName,
                        const QString& password, const QByteArray& payload) {
    const int n = static_cast<int>(payload.size());
    QByteArray buffer(n + CommandOverhead, '\0');
    auto* bytes = reinterpret_cast<quint8*>(buffer.data());
    bytes[0] = PacketHead;
    // Counts the bytes between this one and the checksum: 19 for an empty payload. It wraps at one
    // byte, so a payload of 237 gives 256 % 256 = 0.
    bytes[1] = static_cast<quint8>((n + CommandHeaderSize - 2) % 256);
    bytes[2] = code;
    if (!MacTextToBytes(macText, bytes + 3))
        return {};
    PutLoginField(buffer, 9, userName);
    PutLoginField(buffer, 15, password);
    std::copy(payload.cbegin(), payload.cend(), buffer.begin() + CommandHeaderSize);
    // Must come last: it runs over n + 20 bytes, from the length byte to the end of the payload.
    bytes[CommandHeaderSize + n] = ByteCheckSum(bytes + 1, CommandHeaderSize + n - 1);
    return buffer;
}

} // namespace devcfg
