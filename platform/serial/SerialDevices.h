// What the system says about serial devices, for messages a user can act on: the group
// that owns a device, and the serial devices present in a device folder.
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The usual owner group of serial devices, said when a device's own group is unknown.
inline constexpr char DefaultSerialGroup[] = "dialout";

// The name of the group that owns device; empty when it cannot be read.
QString deviceGroup(const QString& device);

// The ttyS*, ttyUSB* and ttyACM* devices of folder that can be opened, or that exist but
// are refused to this user or busy, as full paths in natural order (ttyS2 before ttyS10).
// Nodes without hardware behind them (most ttyS) fail to open and are left out.
QStringList presentSerialDevices(const QString& folder = QStringLiteral("/dev"));

} // namespace platform
