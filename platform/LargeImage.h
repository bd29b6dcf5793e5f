// Memory for a large picture that is filled once, such as a skin read at start:
// on Linux its own mapping, backed by huge pages where the kernel allows them,
// so that filling 10 MB takes a few page faults instead of thousands (each of
// which costs microseconds in a virtual machine). Any thread.
#pragma once

#include <QImage>

namespace Platform {

// A null image when there is no memory for it. The pixels are zeroed; rows
// follow one another without padding.
QImage NewLargeImage(int width, int height, QImage::Format format);

}  // namespace Platform
