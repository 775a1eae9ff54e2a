// What devcfg says when its search port is taken: who holds it, where the system tells,
// that another copy of devcfg may be running, and where to choose another port.
#pragma once

#include "PortHolders.h"

#include <QString>

namespace devcfg {

// In the language in use, from the text table.
QString SearchPortInUseText(int port, const platform::PortHolders& holders);

// A menu caption as the user reads it: "设备(&D)" -> "设备", "&Device" -> "Device".
QString MenuPathPart(const QString& caption);

} // namespace devcfg
