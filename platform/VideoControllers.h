// The host's video controllers as "Name=" and "Status=" lines, each ended by
// "\r\n", two lines per controller. Blocks the calling thread while it asks
// the host; safe on any thread.
#pragma once

#include <QString>

#include <memory>

class VideoControllerLister {
public:
    virtual ~VideoControllerLister() = default;
    // Empty when nothing can be read.
    virtual QString List() = 0;
};

std::unique_ptr<VideoControllerLister> CreateHostVideoControllerLister();

// Linux: the lister over a PCI device folder of the kernel's layout; it asks
// "lspci" for the names only when the folder holds two display controllers or
// more.
std::unique_ptr<VideoControllerLister> CreateVideoControllerLister(const QString& pciDevicesDir);

// Linux: the listing built from a PCI device folder of the kernel's layout
// (one folder per device holding "class", "vendor", "device" and, when a
// driver is bound, "driver") and the output of "lspci -mm -D" (may be empty).
QString BuildVideoControllerListing(const QString& pciDevicesDir, const QString& lspciOutput);
