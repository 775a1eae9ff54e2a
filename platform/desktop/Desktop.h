// What the programs ask of the desktop: modal messages, a text-input dialog, file-open and
// file-save dialogs, the general error report, opening an address with the default handler and
// flushing the ARP cache. One global seam so tests answer these without a modal window.
#pragma once

#include <QString>
#include <QUrl>

#include <optional>

class QWidget;

namespace platform {

class Desktop {
public:
    virtual ~Desktop() = default;

    virtual void showMessage(QWidget* parent, const QString& title, const QString& text) = 0;
    // Yes/No question; true for Yes.
    virtual bool askYesNo(QWidget* parent, const QString& title, const QString& text) = 0;
    // nullopt when the user cancels.
    virtual std::optional<QString> inputText(QWidget* parent, const QString& title,
                                             const QString& label, const QString& initial) = 0;
    virtual std::optional<QString> openFileName(QWidget* parent, const QString& title,
                                                const QString& directory,
                                                const QString& filter) = 0;
    // nullopt when the user cancels; a file that exists has been confirmed for replacing.
    virtual std::optional<QString> saveFileName(QWidget* parent, const QString& title,
                                                const QString& directory,
                                                const QString& filter) = 0;
    // The general report for an error that escaped a handler; the program goes on.
    virtual void reportError(const QString& text) = 0;
    virtual void openUrl(const QUrl& url) = 0;
    // Best effort, never blocks the caller.
    virtual void flushArpCache() = 0;
};

// The desktop in use: the real one unless a test installed its own.
Desktop& desktop();
// Installs a replacement (not owned); nullptr restores the real desktop.
void setDesktop(Desktop* replacement);

} // namespace platform
