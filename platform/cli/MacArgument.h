// MAC addresses as installers type them: 00:1B:2C:3D:4E:01, 00-1B-2C-3D-4E-01,
// 001B2C3D4E01 or the window's 00 1B 2C 3D 4E 01, in either case.
#pragma once

#include <QString>

#include <array>
#include <optional>

namespace platform {

using MacBytes = std::array<quint8, 6>;

// nullopt for anything but six hexadecimal pairs in one of the four forms (one separator
// kind throughout, or none).
std::optional<MacBytes> parseMacArgument(const QString& text);

// "00:1B:2C:3D:4E:01", the form the command lines print.
QString macColonText(const MacBytes& mac);
// "00 1B 2C 3D 4E 01", the form devcfg's window and its core take.
QString macSpacedText(const MacBytes& mac);

} // namespace platform
