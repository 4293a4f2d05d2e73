#pragma once
// The virtual camera as a complete backend: its SDK over a simulated address space,
// and the cache walk over that same space.

#include <memory>

#include "Scenario.h"
#include "VirtualAddressSpace.h"
#include "VirtualSdk.h"
#include "camera/CameraBackend.h"
#include "camera/ShutterCountLookup.h"

namespace frametick::virtualcam {

class VirtualCameraBackend final : public CameraBackend {
public:
    explicit VirtualCameraBackend(Scenario scenario)
        : sdk_(std::move(scenario), memory_), counts_(memory_) {}

    CameraSdk& sdk() override { return sdk_; }
    ShutterCountSource& shutterCountSource() override { return counts_; }
    VirtualSdk& virtualSdk() { return sdk_; }
    const VirtualAddressSpace& memory() const { return memory_; }

private:
    VirtualAddressSpace memory_;
    VirtualSdk sdk_;
    CacheShutterCountSource counts_;
};

}  // namespace frametick::virtualcam
