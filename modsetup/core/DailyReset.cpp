#include "DailyReset.h"

#include <QStringList>
#include <QTimeZone>

namespace modsetup {
namespace {

std::optional<int> timePart(const QString& text, int limit) {
    if (text.isEmpty() || text.size() > 2)
        return std::nullopt;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    const int value = text.toInt();
    if (value >= limit)
        return std::nullopt;
    return value;
}

QDateTime toWholeSecond(const QDateTime& moment) {
    const QTime time = moment.time();
    return QDateTime(moment.date(), QTime(time.hour(), time.minute(), time.second()),
                     moment.timeZone());
}

} // namespace

std::optional<QTime> parseResetTime(const QString& text) {
    const QStringList parts = text.trimmed().split(u':');
    if (parts.size() != 3)
        return std::nullopt;
    const auto hour = timePart(parts[0], 24);
    const auto minute = timePart(parts[1], 60);
    const auto second = timePart(parts[2], 60);
    if (!hour || !minute || !second)
        return std::nullopt;
    return QTime(*hour, *minute, *second);
}

bool DailyResetCheck::due(const std::optional<QTime>& resetTime, const QDateTime& now) {
    const QDateTime current = toWholeSecond(now);
    const QDateTime before = previous;
    previous = current;
    if (!resetTime)
        return false;
    if (!before.isValid())
        return current.time() == *resetTime;
    if (current <= before)
        return false;
    QDateTime occurrence(current.date(), *resetTime, current.timeZone());
    if (occurrence > current)
        occurrence = occurrence.addDays(-1);
    return occurrence > before && occurrence.secsTo(current) <= ResetCatchUpSeconds;
}

} // namespace modsetup
