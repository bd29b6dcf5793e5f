// Small helpers that make the same kind of widget look the same everywhere: a
// divider line, the "random" button, combo-box lists without shadow, faded
// pictures, the multi-size icon and the help address; and the closing of the
// boxes that hold the program up. GUI thread.
#pragma once

#include <QIcon>
#include <QString>

class QComboBox;
class QFrame;
class QPixmap;
class QWidget;

// A horizontal divider, styled through its "category" "hline".
void InitHLine(QFrame* frame);

// A 20 x 20 button of the "category" "random".
void InitRandomButton(QWidget* button);

// Removes the drop shadow of the window in which the box's list pops up.
void RemoveComboBoxPopupShadow(QComboBox* box);

// Multiplies every pixel's alpha by alpha / 255 (alpha clamped to 0..255).
void SetPixmapOpacity(QPixmap& pixmap, int alpha);

// The picture at path and its smooth scalings to the heights the platform asks
// for; an icon without pixmaps when the picture cannot be loaded. The scalings
// are made on the thread pool from the first call for a path, and waited for
// where the icon is first used.
QIcon CreateMultiSizeIcon(const QString& path);

// Opens the translated help address, taken as 8-bit Latin-1 text and parsed
// tolerantly, in the user's browser.
void OpenHelpAddress(const QString& address);

// Closes the modal boxes that are open, innermost first, as a user would:
// each runs an event loop of its own, which ends once control returns to
// it. A box that will not close stays, and so do the ones under it. Nothing
// without a widget application.
void CloseModalBoxes();
