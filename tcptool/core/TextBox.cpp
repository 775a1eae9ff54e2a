#include "TextBox.h"

#include "HexText.h"
#include "ServerTexts.h"

namespace tcptool {
namespace {
// No code page needs more bytes than this for one character.
constexpr qsizetype MaxBytesPerCharacter = 4;

QString render(const QByteArray& data, bool hex) {
    return hex ? hexView(data) : decodeForDisplay(data);
}
} // namespace

void TextBox::appendLine(const QString& line) {
    // An undecoded line is over the limit by itself, so anything added after it trims it.
    if (hasUndecodedLine() || text_.size() + 2 + line.size() > Limit) {
        undecodedLabel_.clear();
        undecodedData_.clear();
        text_ = line;
        return;
    }
    text_ += QStringLiteral("\r\n");
    text_ += line;
}

void TextBox::appendLine(const QString& label, const QByteArray& data, bool hex) {
    if (data.size() <= MaxBytesPerCharacter * Limit) {
        appendLine(label + render(data, hex));
        return;
    }
    text_.clear();
    undecodedLabel_ = label;
    undecodedData_ = data;
    undecodedHex_ = hex;
}

QString TextBox::text() const {
    if (hasUndecodedLine())
        return undecodedLabel_ + render(undecodedData_, undecodedHex_);
    return text_;
}

QString TextBox::displayText() const {
    QString display =
        hasUndecodedLine()
            ? undecodedLabel_ +
                  render(undecodedData_.left(undecodedHex_ ? ShownLineLimit / 4 : ShownLineLimit),
                         undecodedHex_) +
                  QStringLiteral(" … (%1 B)").arg(undecodedData_.size())
            : text_;
    display.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return display;
}

} // namespace tcptool
