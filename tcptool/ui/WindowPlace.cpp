#include "WindowPlace.h"

#include "Desktop.h"
#include "ServerTexts.h"
#include "WindowPlacement.h"

#include <QTimer>
#include <QWidget>

namespace tcptool {

void placeWindow(QWidget& form, WindowPlacement& placement, QRect available) {
    form.move(placement.take(form.frameGeometry().size(), available));
    const std::optional<platform::FileFailure>& failure = placement.failure();
    if (!failure)
        return;
    // Queued: a message box before the window would stand alone on the screen.
    const QString message = placeNotKeptMessage(failure->path, failure->reason);
    QTimer::singleShot(0, &form, [&form, message] {
        platform::desktop().showMessage(&form, text::Caption(), message);
    });
}

} // namespace tcptool
