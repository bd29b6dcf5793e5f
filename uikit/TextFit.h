// Texts that fit the box they are drawn in, whatever font the machine has: a
// label or a button whose plain text is wider than its room gets a smaller
// pixel size of its own, never a cut text, and its box keeps its size. GUI
// thread.
#pragma once

class QWidget;

// Fits every shown label and button under root to the room it has now; one
// that fits again at the style's own size gets that size back. Only widgets
// without a style sheet of their own are touched.
void FitTexts(QWidget* root);
