#pragma once
// The font files shipped with the application (Montserrat for texts, RobotoMono for codes).

#include <QString>

namespace Fonts {

// Adds every font file under "assets/fonts" of the assets folder to the application's fonts;
// gives how many were added. A missing file only costs its family (system fonts stand in).
int loadApplicationFonts();

} // namespace Fonts
