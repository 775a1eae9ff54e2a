#include "Hex_Bin.h"

#include "CodePage.h"
#include "SafeFile.h"

#include <QLocale>

namespace modsetup {

QString hexstr(unsigned value, int width) {
    return QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0')).toUpper();
}

QString hexBytes(const QByteArray& bytes) {
    QString text;
    for (const char byte : bytes)
        text += hexstr(static_cast<quint8>(byte), 2) + QLatin1Char(' ');
    return text;
}

QString timeText(const QTime& time) {
    return time.toString(QStringLiteral("HH:mm:ss"));
}

QString resetLogLine(const QString& rowText, const QDateTime& when) {
    return rowText + QStringLiteral("  ") +
           QLocale::system().toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           timeText(when.time());
}

std::optional<platform::FileFailure> appendline(const QString& path, const QString& text) {
    return platform::appendToFile(path, platform::toCp936(text) + platform::CrLf);
}

} // namespace modsetup
