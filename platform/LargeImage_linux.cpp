#include "platform/LargeImage.h"

#include <sys/mman.h>

#include <cstddef>

namespace {
struct LargeImageMapping {
    void* address;
    size_t length;
};

void UnmapLargeImage(void* info)
{
    auto* mapping = static_cast<LargeImageMapping*>(info);
    munmap(mapping->address, mapping->length);
    delete mapping;
}
}  // namespace

namespace Platform {

QImage NewLargeImage(int width, int height, QImage::Format format)
{
    const int depth = QImage(1, 1, format).depth();
    if (width <= 0 || height <= 0 || depth % 8 != 0) {
        return QImage();
    }
    const qint64 rowBytes = qint64(width) * (depth / 8);
    // QImage takes rows of at most 2^31 bytes in all.
    if (rowBytes * height > 0x7fffffff || rowBytes % 4 != 0) {
        return QImage();
    }
    const size_t length = size_t(rowBytes) * size_t(height);
    void* address =
        mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED) {
        return QImage();
    }
    // Only a hint: without huge pages the mapping works the same, only slower to fill.
    madvise(address, length, MADV_HUGEPAGE);
    return QImage(static_cast<uchar*>(address), width, height, int(rowBytes), format,
                  &UnmapLargeImage, new LargeImageMapping{address, length});
}

}  // namespace Platform
