// When the daily reset of all modules is due. The reset time is typed by the user as
// hours, minutes and seconds, with or without leading zeros ("8:5:0" or "08:05:00").
// The check runs once a second, but a tick may come late or skip a second (a busy or
// suspended PC): a passed reset time is caught up only shortly after it, so a PC that
// slept over it does not reset every module on the LAN when it wakes hours later.
#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>

namespace modsetup {

// How late a passed reset time is still caught up.
inline constexpr int ResetCatchUpSeconds = 60;

// nullopt for an empty or malformed text (no daily reset then).
std::optional<QTime> parseResetTime(const QString& text);

class DailyResetCheck {
public:
    // True once when the reset time lies after the previous check, at or before now, and at
    // most ResetCatchUpSeconds before now.
    // The first check is due only when now is exactly the reset time; a clock that went
    // back is never due. Every tick is checked, also without a reset time, so a time typed
    // later does not start a reset for a moment that passed before it was set.
    bool due(const std::optional<QTime>& resetTime, const QDateTime& now);

private:
    QDateTime previous;
};

} // namespace modsetup
