#include "MacArgument.h"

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
    if (text.size() == 12)
        return QChar();
    if (text.size() != 17)
        return std::nullopt;
    const QChar separator = text.at(2);
    for (int i = 2; i < 17; i += 3) {
        if (text.at(i) != separator)
            return std::nullopt;
    }
    if (separator != QLatin1Char(':') && separator != QLatin1Char('-') &&
        separator != QLatin1Char(' '))
        return std::nullopt;
    return separator;
}

int hexDigit(QChar c) {
    const char latin = c.toLatin1();
    if (latin >= '0' && latin <= '9')
        return latin - '0';
    if (latin >= 'a' && latin <= 'f')
        return latin - 'a' + 10;
    if (latin >= 'A' && latin <= 'F')
        return latin - 'A' + 10;
    return -1;
}

} // namespace

std::optional<MacBytes> parseMacArgument(const QString& text) {
    const QString trimmed = text.trimmed();
    const std::optional<QChar> separator = separatorOf(trimmed);
    if (!separator)
        return std::nullopt;
    const qsizetype step = separator->isNull() ? 2 : 3;
    MacBytes mac{};
    for (qsizetype i = 0; i < 6; ++i) {
        const int high = hexDigit(trimmed.at(i * step));
        const int low = hexDigit(trimmed.at(i * step + 1));
        if (high < 0 || low < 0)
            return std::nullopt;
        mac[static_cast<std::size_t>(i)] = static_cast<quint8>(high * 16 + low);
    }
    return mac;
}

QString macColonText(const MacBytes& mac) {
    return joined(mac, QLatin1Char(':'));
}

QString macSpacedText(const MacBytes& mac) {
    return joined(mac, QLatin1Char(' '));
}

} // namespace platform
