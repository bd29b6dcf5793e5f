// Embedded resources of the theme: reading a resource file whole, and
// registering the embedded fonts. GUI thread (fonts); ReadResourceFile is safe
// on any thread.
#pragma once

#include <QByteArray>
#include <QString>

// The whole content, or empty when the file cannot be read.
QByteArray ReadResourceFile(const QString& path);

// Adds the embedded fonts to the application's font database; fonts that are
// not there are skipped and the style sheet falls back to the platform font.
void RegisterThemeFonts();
