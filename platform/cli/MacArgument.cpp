/*
 * Parsing settles the form first, from the length and the separators, and then collects the six
 * digit pairs and checks them, so all forms share one conversion. Printing goes the other way
 * through one function that differs only in the separator.
 */
#include "MacArgument.h"

#include <algorithm>
#include <cctype>

namespace platform {
namespace {

QString joined(const MacBytes& mac, QChar separator) {
    QString text;
    for (std::size_t i = 0; i < mac.size(); ++i) {
        if (i > 0)
            text += separator;
        text += QStringLiteral("%1").arg(mac[i], 2, 16, QLatin1Char('0')).toUpper();
    }
    return text;
}

// The one separator between the pairs, '\0' when there is none; nullopt for mixed ones.
std::optional<QChar> separatorOf(const QString& text) {
    // A null QChar means "no separator", which is not the same as nullopt, "refused". The twelve
    // characters themselves are checked later, by the caller.
    if (text.size() == 12)
        return QChar();
    if (text.size() != 17)
        return std::nullopt;
    const QChar separator = text.at(2);
    // Visits the places between the pairs: 2, 5, 8, 11 and 14.
    for (int i = 2; i < 17; i += 3) {
        if (text.at(i) != separator)
            return std::nullopt;
    }
    if (separator != QLatin1Char(':') && separator != QLatin1Char('-') &&
        separator != QLatin1Char(' '))
        return std::nullopt;
    return separator;
}

} // namespace

std::optional<MacBytes> parseMacArgument(const QString& text) {
    const QString trimmed = text.trimmed();
    const std::optional<QChar> separator = separatorOf(trimmed);
    if (!separator)
        return std::nullopt;
    // Pair i starts at i * step, so the last one starts at 10 in the bare form and at 15 in the
    // separated ones.
    const qsizetype step = separator->isNull() ? 2 : 3;
    QByteArray digits;
    for (qsizetype i = 0; i < 6; ++i)
        digits += trimmed.mid(i * step, 2).toLatin1();
    // QByteArray::fromHex skips characters that are not hexadecimal, so "0G" would silently give
    // fewer bytes. Twelve checked digits give exactly the six bytes that the copy into the fixed
    // array relies on.
    if (!std::all_of(digits.begin(), digits.end(),
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }))
        return std::nullopt;
    const QByteArray bytes = QByteArray::fromHex(digits);
    MacBytes mac{};
    std::copy(bytes.begin(), bytes.end(), mac.begin());
    return mac;
}

QString macColonText(const MacBytes& mac) {
    return joined(mac, QLatin1Char(':'));
}

QString macSpacedText(const MacBytes& mac) {
    return joined(mac, QLatin1Char(' '));
}

} // namespace platform
