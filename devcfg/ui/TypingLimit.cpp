#include "TypingLimit.h"

#include <QLineEdit>
#include <QObject>

namespace devcfg {
namespace {

// Watches one edit and puts back the text from before a user edit that made it too long.
class TypingLimiter final : public QObject {
public:
    TypingLimiter(QLineEdit* edit, int maxChars)
        : QObject(edit), edit(edit), maxChars(maxChars), shown(edit->text()) {
        // A user edit reports textEdited before textChanged, so shown still holds the text
        // from before the edit when it is checked. textChanged of a put-back edit arrives
        // after the put-back with the refused text, hence the edit's own text is taken.
        connect(edit, &QLineEdit::textEdited, this, &TypingLimiter::checkEdit);
        connect(edit, &QLineEdit::textChanged, this, [this] { shown = this->edit->text(); });
    }

private:
    void checkEdit(const QString& text) {
        if (text.size() <= maxChars || text.size() <= shown.size())
            return;
        const int cursor = edit->cursorPosition() - int(text.size() - shown.size());
        edit->setText(shown);
        edit->setCursorPosition(cursor);
    }

    QLineEdit* edit;
    int maxChars;
    QString shown;
};

} // namespace

void LimitTyping(QLineEdit* edit, int maxChars) {
    new TypingLimiter(edit, maxChars);
}

} // namespace devcfg
