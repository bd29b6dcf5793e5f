// A picture kept as its premultiplied 32-bit pixels behind a small header, the
// form of the large skin pictures: it is inflated in one pass, where a PNG
// of the same size takes tens of milliseconds to inflate and unfilter. Written
// at build time and read on the same machine, so the pixels keep the host's
// byte order. Any thread.
#pragma once

#include <QByteArray>
#include <QImage>

QByteArray EncodeRawPixels(const QImage& image);

// The picture from its encoded bytes packed by qCompress, inflated straight
// into the picture's memory; a null image when they are no such picture (not
// a zlib stream, wrong mark, sizes that do not match the length).
QImage InflateRawPixels(const uchar* packed, qint64 size);
