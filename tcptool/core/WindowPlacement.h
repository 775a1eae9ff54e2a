// Where a new server window opens: several copies may run (one per port), and each new
// window opens a step down and right from the one opened last, wrapping to the top left of
// the screen's free area when it would not fit. The last place is kept in a small file
// that all copies of one user share.
#pragma once

#include "SafeFile.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

namespace tcptool {

class WindowPlacement {
public:
    static constexpr int Step = 32;

    // The place file; its folder is created when missing.
    explicit WindowPlacement(QString path);

    // The first window is centred; later ones follow the last. Always inside available
    // (at its top left when the window is larger).
    static QPoint nextPosition(std::optional<QPoint> last, QSize window, QRect available);

    // The next position, remembered for the next window. When the file cannot be
    // replaced, the old one stays whole and failure() says why.
    QPoint take(QSize window, QRect available);
    const std::optional<platform::FileFailure>& failure() const { return m_failure; }

private:
    std::optional<QPoint> last() const;

    QString m_path;
    std::optional<platform::FileFailure> m_failure;
};

// The place file in the user's runtime folder (or the temporary folder without one).
QString defaultPlacementPath();

} // namespace tcptool
