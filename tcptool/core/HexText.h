// Bytes as hexadecimal text and back, for the hex options of the receive and send boxes.
#pragma once

#include <QByteArray>
#include <QString>

namespace tcptool {

// "48 65 6C 6C 6F  Hello": the bytes in hex, then the printable ASCII ones as text, the
// others as dots.
QString hexView(const QByteArray& data);

struct HexParse {
    QByteArray bytes;
    // 0 when the text is hexadecimal; else the first bad character's position, counted
    // from 1, or one past the end when the last byte has a single digit.
    qsizetype badPosition = 0;
};

// Pairs of hex digits, upper or lower case; white space between bytes is allowed.
HexParse parseHex(const QString& text);

} // namespace tcptool
