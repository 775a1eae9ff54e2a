#include "TextBox.h"

namespace tcptool {

void TextBox::appendLine(const QString& line) {
    if (text_.size() + 2 + line.size() > Limit) {
        text_ = line;
        return;
    }
    text_ += QStringLiteral("\r\n");
    text_ += line;
}

QString TextBox::displayText() const {
    QString display = text_;
    display.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return display;
}

} // namespace tcptool
