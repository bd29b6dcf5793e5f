// The picture work the themed dials share: a square theme image loaded at its
// size with an opacity, the ring and arrow fitted to the paint area and
// cached, and the arrow turned about its centre. GUI thread.
#pragma once

#include <QPixmap>

class QPainter;
class QString;

// The picture at path scaled to exactly side x side (aspect ratio ignored,
// fast transformation), every pixel's alpha multiplied by alpha / 255; an
// empty pixmap when it cannot be loaded.
QPixmap LoadDialPixmap(const QString& path, int side, int alpha);

// The picture turned clockwise by angle degrees about its centre and cut back
// to its own size, so that it stays centred where it was.
QPixmap RotateDialPixmap(const QPixmap& pixmap, qreal angle);

// Copies of a dial's ring and arrow fitted to its paint area, remade only when
// the area's size changes or the images were reloaded.
class FittedDialPixmaps {
public:
    // The images were reloaded: the next Fit remakes the copies.
    void Invalidate() { dirty = true; }

    // For a w x h area, when it differs from the last one or after Invalidate:
    // when w < h both images are scaled to width w, provided the background is
    // at least w wide; otherwise both to height h, provided the background is
    // at least h high (aspect ratio kept, smooth transformation). The copies
    // are never enlarged: they stay as they were (empty before the first fit).
    void Fit(const QPixmap& background, const QPixmap& arrow, int w, int h);

    // The fitted background, then the given arrow, both at the point that
    // centres the fitted background in the w x h area.
    void Draw(QPainter& painter, int w, int h, const QPixmap& arrow) const;

    const QPixmap& Arrow() const { return scaledArrow; }
    // Puts a picture in place of the fitted background until the next refit.
    void SetBackground(const QPixmap& pixmap) { scaledBackground = pixmap; }

private:
    QPixmap scaledBackground;
    QPixmap scaledArrow;
    int lastWidth = 0;
    int lastHeight = 0;
    bool dirty = false;
};
