// The symbolic link that gives a bridge's device a name that stays the same across runs
// (the pseudo-terminal's own number changes each time).
#pragma once

#include <QString>

namespace ttybridge {

// Points path at target, replacing whatever link was there in one step, so a program never
// finds the name missing. Anything at path other than a link is refused, not replaced. With
// createFolder the folder is made (for the current user only).
bool placeLink(const QString& path, const QString& target, bool createFolder, QString* error);
// Removes path when it still points at target: a newer bridge may have taken the name over.
void removeLink(const QString& path, const QString& target);

} // namespace ttybridge
