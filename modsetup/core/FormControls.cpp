#include "FormControls.h"

namespace modsetup {

QString elementName(const char* array, int index) {
    return QStringLiteral("%1_%2").arg(QString::fromLatin1(array)).arg(index);
}

QString controlName(const ControlText& entry) {
    return entry.index == NoIndex ? QString::fromLatin1(entry.control)
                                  : elementName(entry.control, entry.index);
}

} // namespace modsetup
