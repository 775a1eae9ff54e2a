// Received bytes shown as text hold characters of any script. The first time a script is
// shown, Qt looks up, loads and rasterizes a fallback font for it: tens of milliseconds
// in all, which would otherwise stall the window's first display of data under load.
#pragma once

class QFont;

namespace tcptool {

// Lays out and draws, off screen, a sample of every part of the Basic Multilingual Plane
// in font, so that the fonts a display of received text falls back to are loaded.
void warmUpFallbackFonts(const QFont& font);

} // namespace tcptool
