// What a settings file keeps of a value's line breaks: the writer turns each CR LF, CR or
// LF into one space, so that a value never starts a line of its own.
#pragma once

#include <QString>

namespace fuzz {

inline QString lineBreaksAsSpaces(QString value) {
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

} // namespace fuzz
