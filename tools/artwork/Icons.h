// The line icons: toolbar actions with all their state variants, the overflow
// button, the window buttons and the small arrows and glyphs of the panels.
// Each icon is one drawing in "{fg}"; its variants only change colours and add
// the "feature on" dot.
#pragma once

class ArtworkSet;
struct Palette;

void AddIcons(ArtworkSet& set, const Palette& palette);
// Icons shared by both themes, outside the theme folders.
void AddCommonIcons(ArtworkSet& set);
