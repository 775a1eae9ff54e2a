/*
 * Places each new window relative to the position the previous one left in a small file. take()
 * reads that position, has nextPosition() work out the next one, writes it back and returns it. A
 * file that cannot be read or parsed counts as no previous window, so the caller gets a position
 * in that case too.
 */
#include "WindowPlacement.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace tcptool {
namespace {

// Longer than any "x y" line: a file that is not ours is not read whole.
constexpr qint64 MaxPlaceFileSize = 64;

QPoint clampInto(QPoint position, QSize window, QRect available) {
    // QRect::right() is left + width - 1, hence the + 1: in an area 1920 wide from 0, a window 800
    // wide goes to x 1120 at most. std::max keeps the upper bound from falling below the lower
    // one, which std::clamp requires.
    const int right = std::max(available.left(), available.right() + 1 - window.width());
    const int bottom = std::max(available.top(), available.bottom() + 1 - window.height());
    return {std::clamp(position.x(), available.left(), right),
            std::clamp(position.y(), available.top(), bottom)};
}

} // namespace

WindowPlacement::WindowPlacement(QString path) : m_path(std::move(path)) {}

QPoint WindowPlacement::nextPosition(std::optional<QPoint> last, QSize window, QRect available) {
    // A last place outside the area, as after a change of screen, is treated like none.
    if (!last || !available.contains(*last))
        return clampInto(available.center() - QPoint(window.width() / 2, window.height() / 2),
                         window, available);
    const QPoint next = *last + QPoint(Step, Step);
    const QRect placed(next, window);
    if (available.contains(placed))
        return next;
    return clampInto(available.topLeft() + QPoint(Step, Step), window, available);
}

QPoint WindowPlacement::take(QSize window, QRect available) {
    const QPoint position = nextPosition(last(), window, available);
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // The position is returned even if this write fails; m_failure then holds the reason until the
    // next take() overwrites it.
    m_failure = platform::replaceFile(m_path, QByteArray::number(position.x()) + ' ' +
                                                  QByteArray::number(position.y()));
    return position;
}

std::optional<QPoint> WindowPlacement::last() const {
    const std::optional<QByteArray> bytes = platform::readRegularFile(m_path, MaxPlaceFileSize);
    if (!bytes)
        return std::nullopt;
    const QList<QByteArray> fields = bytes->trimmed().split(' ');
    bool xOk = false, yOk = false;
    if (fields.size() != 2)
        return std::nullopt;
    const QPoint position(fields[0].toInt(&xOk), fields[1].toInt(&yOk));
    return xOk && yOk ? std::optional(position) : std::nullopt;
}

QString defaultPlacementPath() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/tcptool-window-place");
}

} // namespace tcptool
