// The text of one of the server's display boxes (received data, log): lines are added at
// the bottom, and a box that grows past the limit starts over with the line that passed it.
// The window shows this text; keeping it here lets the window repaint in batches.
#pragma once

#include <QByteArray>
#include <QString>

namespace tcptool {

class TextBox {
public:
    static constexpr qsizetype Limit = 1000;
    // Characters of one long line that are shown; the rest is counted, so that a large
    // arrival never has to be laid out as one text by the window. Laying out the limit's
    // worth of arbitrary bytes (many scripts, many fonts) takes a few milliseconds.
    static constexpr qsizetype ShownLineLimit = Limit;

    explicit TextBox(QString initial) : text_(std::move(initial)) {}

    // Appends CR LF and the line.
    void appendLine(const QString& line);
    // Appends CR LF, the label and the bytes decoded for display (or in hex). Bytes too many
    // to fit the limit in any decoding stay undecoded until shown: under heavy traffic most
    // such lines are replaced by the next one before anyone sees them.
    void appendLine(const QString& label, const QByteArray& data, bool hex = false);
    void clear() { *this = TextBox(QString()); }
    QString text() const;
    // The text with CR LF as plain line breaks, as a text widget wants it; a line longer
    // than ShownLineLimit ends in " … (N B)" after its first characters.
    QString displayText() const;

private:
    bool hasUndecodedLine() const { return !undecodedData_.isEmpty(); }

    QString text_;
    // The whole box when it holds one line over the limit that is not decoded yet.
    QString undecodedLabel_;
    QByteArray undecodedData_;
    bool undecodedHex_ = false;
};

} // namespace tcptool
