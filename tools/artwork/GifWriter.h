// A small GIF89a writer: an endless animation of palette frames with one
// transparent colour, LZW-compressed. Qt reads GIF but cannot write it.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QVector>

class GifWriter {
public:
    // palette: the opaque colours (at most 255); index 0 is transparent.
    GifWriter(int width, int height, const QVector<QColor>& palette);

    // Pixels below half alpha become transparent, the others the nearest
    // palette colour. delayCs: how long the frame shows, in hundredths of a second.
    void AddFrame(const QImage& frame, int delayCs);

    QByteArray Finish();

private:
    int width;
    int height;
    QVector<QColor> palette;
    int colourBits;
    QByteArray data;
};
