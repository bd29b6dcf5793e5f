// The pictures that are bitmaps: the four device skins with their screen
// masks, the application icon, the loading animation and the spin-box arrows.
#pragma once

class ArtworkSet;

void AddSkins(ArtworkSet& set);
void AddAppIcon(ArtworkSet& set);
void AddLoadingAnimation(ArtworkSet& set);
void AddSpinBoxArrows(ArtworkSet& set);
