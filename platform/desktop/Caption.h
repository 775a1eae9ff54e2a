// The caption of a control of any kind, for the programs' text appliers.
#pragma once

#include <QString>

class QObject;

namespace platform {

// Sets what the control shows as its caption: a label's or button's text, a group box's or
// menu's title, an action's text. Any other object is left as it is.
void setCaption(QObject* control, const QString& text);

} // namespace platform
