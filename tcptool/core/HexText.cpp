/*
 * Converts bytes to a line of hex and text, and hex digits back to bytes, holding the first digit
 * of each pair until the second arrives.
 */
#include "HexText.h"

namespace tcptool {
namespace {

int digitValue(QChar c) {
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

} // namespace

QString hexView(const QByteArray& data) {
    QString view = QString::fromLatin1(data.toHex(' ').toUpper());
    view += QStringLiteral("  ");
    for (const char byte : data)
        view += byte >= 0x20 && byte < 0x7f ? QChar::fromLatin1(byte) : QChar(u'.');
    return view;
}

HexParse parseHex(const QString& text) {
    HexParse result;
    int high = -1; // the first digit of a byte under way
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // White space inside a pair is an error: "4 8" gives position 2. A digit left over at the
        // end is reported one past the text, so "48 6" gives 5.
        if (c.isSpace() && high < 0)
            continue;
        const int value = digitValue(c);
        if (value < 0)
            return {{}, i + 1};
        if (high < 0) {
            high = value;
            continue;
        }
        result.bytes.append(static_cast<char>(high * 16 + value));
        high = -1;
    }
    if (high >= 0)
        return {{}, text.size() + 1};
    return result;
}

} // namespace tcptool
