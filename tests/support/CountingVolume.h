// A host volume for the tests: reads as half way and counts the steps it is
// given.
#pragma once

#include <atomic>

#include "platform/HostVolume.h"

namespace TestSupport {

class CountingVolume final : public HostVolume {
public:
    explicit CountingVolume(std::atomic_int* sets) : sets_(sets) {}
    bool GetMasterLevel(float& level) override
    {
        level = 0.5f;
        return true;
    }
    bool SetMasterLevel(float) override
    {
        ++*sets_;
        return true;
    }

private:
    std::atomic_int* sets_;
};

}  // namespace TestSupport
