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
    for (int i = 0; i < 6; ++i) {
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

QString MacBytesToText(const quint8* mac6) {
    QString text;
    for (int i = 0; i < 6; ++i) {
        if (i > 0)
            text += QLatin1Char(' ');
        text += QStringLiteral("%1").arg(mac6[i], 2, 16, QLatin1Char('0')).toUpper();
    }
    return text;
}

void PutLoginField(QByteArray& buffer, int offset, const QString& text) {
    const QByteArray bytes = platform::toCp936Limited(withoutSpaces(text), LoginFieldSize);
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
    bytes[1] = static_cast<quint8>((n + CommandHeaderSize - 2) % 256);
    bytes[2] = code;
    if (!MacTextToBytes(macText, bytes + 3))
        return {};
    PutLoginField(buffer, 9, userName);
    PutLoginField(buffer, 15, password);
    std::copy(payload.cbegin(), payload.cend(), buffer.begin() + CommandHeaderSize);
    bytes[CommandHeaderSize + n] = ByteCheckSum(bytes + 1, CommandHeaderSize + n - 1);
    return buffer;
}

} // namespace devcfg
