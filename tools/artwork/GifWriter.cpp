/*
 * Builds an animated GIF in memory as one growing byte array. The constructor writes the header
 * and colour table, each AddFrame appends a complete picture and Finish closes the stream, so the
 * calls must come in that order. A frame goes from pixels to palette indices, then through Lzw
 * into BitWriter, which returns the finished sub-blocks.
 */
#include "GifWriter.h"

#include <unordered_map>
#include <vector>

namespace {

// Low byte first: 300 becomes 2C 01. Bits above the sixteenth are dropped.
void PutWord(QByteArray& out, int value)
{
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}

// Codes go out least significant bit first, packed into sub-blocks of up to
// 255 bytes.
class BitWriter {
public:
    void Put(int code, int bits)
    {
        // At most 7 bits wait here and a code has at most 12, so 32 bits suffice.
        accumulator |= static_cast<quint32>(code) << count;
        count += bits;
        while (count >= 8) {
            bytes.append(static_cast<char>(accumulator & 0xFF));
            accumulator >>= 8;
            count -= 8;
        }
    }

    QByteArray Blocks()
    {
        if (count > 0) {
            bytes.append(static_cast<char>(accumulator & 0xFF));
            accumulator = 0;
            count = 0;
        }
        QByteArray out;
        // 600 bytes become blocks of 255, 255 and 90, each after its length; the zero length
        // behind them ends the data.
        for (int i = 0; i < bytes.size(); i += 255) {
            const QByteArray block = bytes.mid(i, 255);
            out.append(static_cast<char>(block.size()));
            out.append(block);
        }
        out.append('\0');
        return out;
    }

private:
    quint32 accumulator = 0;
    int count = 0;
    QByteArray bytes;
};

// Needs at least one pixel. With minCodeSize 2, the pixels 1, 1, 1 give clear 4, then 1, then 6
// (the new entry for the pair 1, 1), then end 5.
QByteArray Lzw(const std::vector<quint8>& pixels, int minCodeSize)
{
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    int codeSize = minCodeSize + 1;
    int lastCode = endCode;
    std::unordered_map<quint32, int> table;  // (prefix code << 8 | pixel) -> code
    BitWriter writer;
    writer.Put(clearCode, codeSize);
    int prefix = pixels.front();
    for (size_t i = 1; i < pixels.size(); ++i) {
        const quint32 key = (static_cast<quint32>(prefix) << 8) | pixels[i];
        const auto found = table.find(key);
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        writer.Put(prefix, codeSize);
        table.emplace(key, ++lastCode);
        // Entry 8 is the first that 3 bits cannot hold, so the width grows to 4 once it exists.
        if (lastCode >= (1 << codeSize)) {
            ++codeSize;
        }
        // GIF codes stop at 12 bits. The clear code still goes out at the old width, before table
        // and width start over.
        if (lastCode == 4095) {
            writer.Put(clearCode, codeSize);
            table.clear();
            codeSize = minCodeSize + 1;
            lastCode = endCode;
        }
        prefix = pixels[i];
    }
    writer.Put(prefix, codeSize);
    writer.Put(endCode, codeSize);
    return writer.Blocks();
}

int Distance(const QColor& a, QRgb b)
{
    const int dr = a.red() - qRed(b), dg = a.green() - qGreen(b), db = a.blue() - qBlue(b);
    return dr * dr + dg * dg + db * db;
}

}  // namespace

GifWriter::GifWriter(int width, int height, const QVector<QColor>& palette)
    : width(width), height(height), palette(palette)
{
    colourBits = 1;
    // One slot more than the palette, for transparency: 4 colours need 5 slots, hence 3 bits and a
    // table of 8.
    while ((1 << colourBits) < palette.size() + 1) {
        ++colourBits;
    }
    data.append("GIF89a");
    PutWord(data, width);
    PutWord(data, height);
    // Global colour table present, its size, background index 0.
    data.append(static_cast<char>(0x80 | ((colourBits - 1) << 4) | (colourBits - 1)));
    data.append('\0');
    data.append('\0');
    for (int i = 0; i < (1 << colourBits); ++i) {
        const QColor c = i == 0 || i > palette.size() ? QColor(Qt::black) : palette[i - 1];
        data.append(static_cast<char>(c.red()));
        data.append(static_cast<char>(c.green()));
        data.append(static_cast<char>(c.blue()));
    }
    // Loop forever.
    data.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
    PutWord(data, 0);
    data.append('\0');
}

void GifWriter::AddFrame(const QImage& frame, int delayCs)
{
    // ARGB32 is not premultiplied, so half-transparent pixels are compared by their real colour.
    // The frame must be at least width by height.
    const QImage image = frame.convertToFormat(QImage::Format_ARGB32);
    std::vector<quint8> pixels;
    pixels.reserve(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            if (qAlpha(row[x]) < 128) {
                pixels.push_back(0);
                continue;
            }
            int best = 0;
            for (int i = 1; i < palette.size(); ++i) {
                if (Distance(palette[i], row[x]) < Distance(palette[best], row[x])) {
                    best = i;
                }
            }
            // Index 0 means transparent, so the colours sit one higher than in the palette.
            pixels.push_back(static_cast<quint8>(best + 1));
        }
    }
    // Graphic control: restore to background after the frame, index 0 transparent.
    data.append("\x21\xF9\x04", 3);
    data.append(static_cast<char>((2 << 2) | 0x01));
    PutWord(data, delayCs);
    data.append('\0');
    data.append('\0');
    // Image descriptor: the whole screen, no local colour table.
    data.append('\x2C');
    PutWord(data, 0);
    PutWord(data, 0);
    PutWord(data, width);
    PutWord(data, height);
    data.append('\0');
    // GIF requires at least 2 here, even for a one-bit colour table.
    const int minCodeSize = qMax(2, colourBits);
    data.append(static_cast<char>(minCodeSize));
    data.append(Lzw(pixels, minCodeSize));
}

QByteArray GifWriter::Finish()
{
    data.append('\x3B');
    return data;
}
