/*
 * Answers the programs' desktop requests with Qt's modal dialogs, the URL handler and detached
 * system commands. Callers reach all of it through desktop(), which picks the implementation on
 * every call, so a replacement set with setDesktop takes effect from the next request on.
 */
#include "Desktop.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace platform {
namespace {

// A file dialog's answer: empty when the user cancelled.
std::optional<QString> chosen(const QString& name) {
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

class RealDesktop final : public Desktop {
public:
    void showMessage(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox::information(parent, title, text);
    }

    bool askYesNo(QWidget* parent, const QString& title, const QString& text) override {
        // Escape or closing the box counts as No, because No is the box's only rejecting button.
        return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    }

    std::optional<QString> inputText(QWidget* parent, const QString& title, const QString& label,
                                     const QString& initial) override {
        bool accepted = false;
        const QString text =
            QInputDialog::getText(parent, title, label, QLineEdit::Normal, initial, &accepted);
        // The flag, not the text, tells a cancel apart: OK on an empty field returns an empty
        // string, not nullopt.
        if (!accepted)
            return std::nullopt;
        return text;
    }

    std::optional<QString> openFileName(QWidget* parent, const QString& title,
                                        const QString& directory, const QString& filter) override {
        return chosen(QFileDialog::getOpenFileName(parent, title, directory, filter));
    }

    std::optional<QString> saveFileName(QWidget* parent, const QString& title,
                                        const QString& directory, const QString& filter) override {
        return chosen(QFileDialog::getSaveFileName(parent, title, directory, filter));
    }

    void reportError(const QString& text) override {
        // No parent is passed, since the caller supplies only a text; the box then blocks input to
        // all the program's windows.
        QMessageBox::critical(nullptr, QStringLiteral("Error"), text);
    }

    void openUrl(const QUrl& url) override { QDesktopServices::openUrl(url); }

    void flushArpCache() override {
#ifdef Q_OS_WIN
        QProcess::startDetached(QStringLiteral("cmd.exe"), {"/c", "arp", "-d"});
#else
        // Only root may flush the neighbour table; elsewhere the flush is skipped.
        const QString ip = QStandardPaths::findExecutable(QStringLiteral("ip"));
        if (ip.isEmpty() || ::geteuid() != 0)
            return;
        // Started detached, so the caller neither waits for the command nor learns its result; -4
        // limits the flush to IPv4 neighbours.
        QProcess::startDetached(ip, {"-4", "neigh", "flush", "all"});
#endif
    }
};

Desktop* replacementDesktop = nullptr;

} // namespace

Desktop& desktop() {
    static RealDesktop real;
    // The pointer is read anew each time, so callers should not keep the reference across a
    // setDesktop call.
    return replacementDesktop ? *replacementDesktop : real;
}

void setDesktop(Desktop* replacement) {
    replacementDesktop = replacement;
}

} // namespace platform
