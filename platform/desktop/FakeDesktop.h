// A desktop for tests: records every message, error and opened address, and answers
// questions, text inputs and file dialogs from queues the test fills. Installs itself for
// its lifetime.
#pragma once

#include "Desktop.h"

#include <QList>
#include <QQueue>
#include <QStringList>

namespace platform {

class FakeDesktop final : public Desktop {
public:
    struct Message {
        QString title;
        QString text;
    };

    FakeDesktop() { setDesktop(this); }
    ~FakeDesktop() override { setDesktop(nullptr); }
    FakeDesktop(const FakeDesktop&) = delete;
    FakeDesktop& operator=(const FakeDesktop&) = delete;

    void showMessage(QWidget*, const QString& title, const QString& text) override {
        messages.append({title, text});
    }
    bool askYesNo(QWidget*, const QString& title, const QString& text) override {
        messages.append({title, text});
        return yesNoAnswers.isEmpty() ? false : yesNoAnswers.dequeue();
    }
    std::optional<QString> inputText(QWidget*, const QString&, const QString&,
                                     const QString&) override {
        return textAnswers.isEmpty() ? std::nullopt : textAnswers.dequeue();
    }
    std::optional<QString> openFileName(QWidget*, const QString&, const QString&,
                                        const QString& filter) override {
        fileFilters.append(filter);
        return fileAnswers.isEmpty() ? std::nullopt : fileAnswers.dequeue();
    }
    std::optional<QString> saveFileName(QWidget*, const QString&, const QString&,
                                        const QString&) override {
        return fileAnswers.isEmpty() ? std::nullopt : fileAnswers.dequeue();
    }
    void reportError(const QString& text) override { errors.append(text); }
    void openUrl(const QUrl& url) override { openedUrls.append(url); }
    void flushArpCache() override { ++arpFlushes; }

    QList<Message> messages;
    QStringList errors;
    QList<QUrl> openedUrls;
    int arpFlushes = 0;
    QStringList fileFilters; // of every file-open dialog, in order

    QQueue<bool> yesNoAnswers;                  // empty: No
    QQueue<std::optional<QString>> textAnswers; // empty: cancelled
    QQueue<std::optional<QString>> fileAnswers; // empty: cancelled
};

} // namespace platform
