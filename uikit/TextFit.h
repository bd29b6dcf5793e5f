// Texts that fit the box they are drawn in, whatever font the machine has: a
// label, a button or a tab bar whose plain text is wider than its room gets a
// smaller pixel size of its own, never a cut text, and its box keeps its size.
// GUI thread.
#pragma once

class QWidget;

// Fits every shown label, button and tab bar under root to the room it has
// now; one that fits again at the style's own size gets that size back. Only
// widgets without a style sheet of their own are touched. A tab bar fits when
// all its tabs fit side by side in its width.
void FitTexts(QWidget* root);

// Whether a shown text under root is not as the last FitTexts left it: set
// since, shown for the first time (a page not shown before), or in a box of
// another width. Cheap enough to ask before every paint.
bool TextsChangedSinceFit(QWidget* root);
