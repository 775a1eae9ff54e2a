// A QApplication whose event dispatch catches errors that escape a handler and hands
// them to the desktop's general error report, after which the program goes on. When the
// window system cannot be reached while it starts, it ends the program with the line set
// by setStartFailureLine and exit status 1, in place of Qt's abort.
#pragma once

#include <QApplication>

namespace platform {

// The line said when the platform plugin fails to start; empty: Qt's own report.
void setStartFailureLine(const QString& line);

namespace detail {
// Watches Qt's messages while the application is being created.
struct StartWatch {
    StartWatch();
    void end();
};
} // namespace detail

class GuardedApplication : private detail::StartWatch, public QApplication {
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace platform
