#pragma once
// The font files shipped with the application: Montserrat for texts, RobotoMono for codes, and
// for what Montserrat lacks Noto Sans Devanagari (Hindi), Noto Sans Symbols 2 and Noto Emoji.

#include <QString>

namespace Fonts {

// Adds every font file under "assets/fonts" of the assets folder to the application's fonts;
// gives how many were added. A missing file only costs its family (system fonts stand in). The
// Noto faces are the first stand-ins of the other two for the characters they lack. Montserrat,
// once there, is also the font of a text that names no family.
int loadApplicationFonts();

} // namespace Fonts
