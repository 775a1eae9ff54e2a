/*
 * Wraps Qt's event delivery in a try block; an escaped exception becomes a modal report and its
 * event counts as not handled.
 */
#include "GuardedApplication.h"

#include "Desktop.h"

#include <exception>

namespace platform {

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        desktop().reportError(QString::fromUtf8(error.what()));
    } catch (...) {
        desktop().reportError(QStringLiteral("Unknown error"));
    }
    return false;
}

} // namespace platform
