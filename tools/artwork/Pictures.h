// The themed pictures of the panels and the style sheet: switches, check and
// radio boxes, the charging, play and pause glyphs, the compass, the power
// dial, the remote-control pad, the wrist gestures and the logo. SVG, drawn
// at the sizes the widgets use.
#pragma once

#include <QString>

class ArtworkSet;
struct Palette;

void AddPictures(ArtworkSet& set, const Palette& palette);

// The product logo on a square of the given size.
QString LogoSvg(double size);
