// Code page 936 (GBK, the Simplified Chinese Windows code page) at the boundary between
// files or datagrams and the program's Unicode text, plus the line splitting that every
// 8-bit text file of the suite shares.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace platform {

// Every invalid or cut-off sequence becomes U+FFFD; the bytes after it still convert.
QString fromCp936(const QByteArray& bytes);

// Characters that code page 936 cannot hold become "?", as the Windows conversion does.
QByteArray toCp936(const QString& text);

// As toCp936, cut to at most maxBytes without splitting a two-byte character.
QByteArray toCp936Limited(const QString& text, int maxBytes);

// The lines of an 8-bit text file: each ends at LF, a CR just before the LF belongs to
// the line end, and a last line without a line end still counts. An empty file or a
// file ending in a line end gives no extra empty line.
QList<QByteArray> splitTextLines(const QByteArray& bytes);

// The line end every file of the suite writes.
inline constexpr char CrLf[] = "\r\n";

} // namespace platform
