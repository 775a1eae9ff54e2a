// Small text and file helpers of modsetup: hexadecimal byte texts, the operation log's
// two ways of adding text, the time stamps of the log lines and the append-only log file.
#pragma once

#include "SafeFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace modsetup {

// Upper-case hexadecimal digits without prefix, left-padded with "0" to at least width
// digits (0x0B, 2 -> "0B"; 0x1AB, 2 -> "1AB").
QString hexstr(unsigned value, int width);

// Each byte as hexstr(byte, 2) followed by one space, as the record dumps show them.
QString hexBytes(const QByteArray& bytes);

// How a text reaches the operation log: replacing its whole text, or as a new line
// (CR LF and the text appended).
enum class LogMode { Replace, Append };

// The time of day as the log lines show it (hours, minutes, seconds).
QString timeText(const QTime& time = QTime::currentTime());

// The line of log.txt for a module answered in a reset: the row text, two spaces, the
// date in the system's short date form, one space, the time.
QString resetLogLine(const QString& rowText, const QDateTime& when = QDateTime::currentDateTime());

// Appends text and CR LF to the file (created when missing), in code page 936, whole or
// not at all; the failure when it cannot be written.
std::optional<platform::FileFailure> appendline(const QString& path, const QString& text);

} // namespace modsetup
