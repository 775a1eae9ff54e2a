// One window per user for a program that binds fixed ports and keeps one settings file:
// the first copy listens on a local socket in the user's runtime folder; a later copy
// asks it to come to the front and ends. Plain AF_UNIX on the system calls, so the
// programs need no network module for it.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QSocketNotifier;
class QWidget;

namespace platform {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // socketPath: empty for the per-user path of programName.
    explicit SingleInstance(const QString& programName, const QString& socketPath = QString());
    ~SingleInstance() override;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Needs no application object. nullopt: this is the first copy and now holds the
    // socket. 0: a running copy came to the front, this one should end. 1: a copy holds
    // the socket but did not answer (said on standard error).
    std::optional<int> claim();
    // Once the application exists: every later copy's request runs raise.
    void listen(std::function<void()> raise);

    const QString& socketPath() const { return m_socketPath; }

    // The socket of programName for this user: in $XDG_RUNTIME_DIR, else in a private
    // folder under /tmp; empty when neither is safe to use.
    static QString perUserSocketPath(const QString& programName);

private:
    enum class Asked { Answered, NoAnswer, NobodyThere };
    Asked askRunningCopy() const;
    bool bindSocket();
    void acceptRequest();

    QString m_programName;
    QString m_socketPath;
    int m_listenFd = -1;
    QSocketNotifier* m_notifier = nullptr;
    std::function<void()> m_raise;
};

// Shows the window, un-minimised, in front and active.
void bringToFront(QWidget* window);

} // namespace platform
