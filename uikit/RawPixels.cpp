/*
 * Writes a picture as a 16-byte header followed by its pixel rows, and rebuilds one from such
 * bytes inside a zlib stream. The header is an 8-byte mark, then width and height as little-endian
 * 32-bit numbers. Reading runs one stream in two steps: the header is inflated and checked first,
 * and only then is the picture allocated and the rest inflated into it.
 */
#include "uikit/RawPixels.h"

#include <QSize>
#include <QtEndian>
#include <zlib.h>

#include <cstring>

#include "platform/LargeImage.h"

namespace {
constexpr char kRawPixelsMark[8] = {'O', 'R', 'V', 'P', 'I', 'X', '1', '\0'};
constexpr int kRawPixelsHeader = 16;
// At this limit the pixels take 16384 * 16384 * 4 = 2^30 bytes, which still fits an int and zlib's
// 32-bit counts.
constexpr int kRawPixelsMaxSide = 16384;
}  // namespace

QByteArray EncodeRawPixels(const QImage& image)
{
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int rowBytes = pixels.width() * 4;
    QByteArray bytes(kRawPixelsHeader + rowBytes * pixels.height(), Qt::Uninitialized);
    char* out = bytes.data();
    std::memcpy(out, kRawPixelsMark, sizeof kRawPixelsMark);
    qToLittleEndian<quint32>(pixels.width(), out + 8);
    qToLittleEndian<quint32>(pixels.height(), out + 12);
    for (int y = 0; y < pixels.height(); ++y) {
        std::memcpy(out + kRawPixelsHeader + y * rowBytes, pixels.constScanLine(y), rowBytes);
    }
    return bytes;
}

namespace {
// The picture's size from its header, or an empty size when the header is no
// such picture's or does not fit the length of the whole.
QSize RawPixelsSize(const char* header, qint64 length)
{
    if (std::memcmp(header, kRawPixelsMark, sizeof kRawPixelsMark) != 0) {
        return QSize();
    }
    const quint32 width = qFromLittleEndian<quint32>(header + 8);
    const quint32 height = qFromLittleEndian<quint32>(header + 12);
    // A 100 by 50 picture needs a length of exactly 16 + 100 * 50 * 4 = 20016.
    if (width == 0 || height == 0 || width > kRawPixelsMaxSide || height > kRawPixelsMaxSide ||
        length != kRawPixelsHeader + qint64(width) * height * 4) {
        return QSize();
    }
    return QSize(int(width), int(height));
}
}  // namespace

QImage InflateRawPixels(const uchar* packed, qint64 size)
{
    // qCompress puts the length of the whole, big-endian, before the zlib stream.
    constexpr int kLengthBytes = 4;
    if (!packed || size <= kLengthBytes || size - kLengthBytes > qint64(UINT_MAX)) {
        return QImage();
    }
    const qint64 length = qFromBigEndian<quint32>(packed);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        return QImage();
    }
    stream.next_in = const_cast<Bytef*>(packed + kLengthBytes);
    stream.avail_in = uInt(size - kLengthBytes);
    char header[kRawPixelsHeader];
    stream.next_out = reinterpret_cast<Bytef*>(header);
    stream.avail_out = sizeof header;
    int status = Z_OK;
    // One call may fill only part of the header; a stream that ends or fails early leaves
    // avail_out above zero, so no picture is made.
    while (stream.avail_out > 0 && status == Z_OK) {
        status = inflate(&stream, Z_NO_FLUSH);
    }
    QImage image;
    const QSize pictureSize = stream.avail_out == 0 ? RawPixelsSize(header, length) : QSize();
    if (!pictureSize.isEmpty()) {
        image = Platform::NewLargeImage(pictureSize.width(), pictureSize.height(),
                                        QImage::Format_ARGB32_Premultiplied);
    }
    if (!image.isNull()) {
        // Writing all rows as one run relies on scan lines without padding.
        stream.next_out = image.bits();
        stream.avail_out = uInt(length - kRawPixelsHeader);
        status = inflate(&stream, Z_FINISH);
        // A longer stream cannot reach its end in this buffer, and a shorter one leaves room in
        // it.
        if (status != Z_STREAM_END || stream.avail_out != 0) {
            image = QImage();
        }
    }
    inflateEnd(&stream);
    return image;
}
