// A QApplication whose event dispatch catches errors that escape a handler and hands
// them to the desktop's general error report, after which the program goes on.
#pragma once

#include <QApplication>

namespace platform {

class GuardedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace platform
