// The text of one of the server's display boxes (received data, log): lines are added at
// the bottom, and a box that grows past the limit starts over with the line that passed it.
// The window shows this text; keeping it here lets the window repaint in batches.
#pragma once

#include <QString>

namespace tcptool {

class TextBox {
public:
    static constexpr qsizetype Limit = 1000;

    explicit TextBox(QString initial) : text_(std::move(initial)) {}

    // Appends CR LF and the line.
    void appendLine(const QString& line);
    const QString& text() const { return text_; }
    // The text with CR LF as plain line breaks, as a text widget wants it.
    QString displayText() const;

private:
    QString text_;
};

} // namespace tcptool
