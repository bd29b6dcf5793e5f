// Embedded resources of the theme: reading a resource file whole, and
// registering the embedded fonts. GUI thread (fonts); ReadResourceFile is safe
// on any thread.
#pragma once

#include <QByteArray>
#include <QString>

// The whole content, or empty when the file cannot be read.
QByteArray ReadResourceFile(const QString& path);

// The families the style sheet and the widgets name: the product's own fonts.
inline constexpr const char* kThemeFontFamilies[] = {"Marlek Sans", "Marlek Sans Medium",
                                                     "FZLanTingHeiS-R-GB", "FZLanTingHeiS-B-GB"};

// The fonts that stand for the theme's families, best first: each draws
// Simplified Chinese and Latin. The program carries the first in its folder
// ("fonts/"); the others, when installed, stand in only where that file is gone.
inline constexpr const char* kStandInFamilies[] = {"WenQuanYi Micro Hei", "Noto Sans CJK SC",
                                                   "Droid Sans Fallback"};

// Adds the embedded fonts and the carried stand-in to the application's font
// database; embedded fonts that are not there are skipped, a carried one that
// cannot be read is logged. A family of kThemeFontFamilies that is then still
// missing stands for the first available font of kStandInFamilies; else the
// style sheet falls back to the platform font.
void RegisterThemeFonts();
