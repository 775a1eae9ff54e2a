// A length limit on what the user types into an edit, leaving texts that the program puts
// there (a module's reply, a settings file) whole: QLineEdit::setMaxLength would cut them,
// and a cut value would later be written back to the module as a different number.
#pragma once

class QLineEdit;

namespace devcfg {

// Typing and pasting cannot make the text longer than maxChars, nor longer than it is
// when it is already longer; deleting is always possible.
void LimitTyping(QLineEdit* edit, int maxChars);

} // namespace devcfg
