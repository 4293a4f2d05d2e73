#pragma once
// An SDK of our own with the ten operations, over the cameras of a scenario. It
// behaves as a careful SDK does: calls before initialise, or on a null or released
// handle, fail; property reads need an open session; every handle it gives out is
// counted until it is released.

#include <cstdint>
#include <map>
#include <vector>

#include "Scenario.h"
#include "VirtualMemory.h"
#include "camera/CameraSdk.h"

namespace frametick::virtualcam {

// The virtual SDK's own failure codes.
namespace result {
inline constexpr SdkResult kInternalError = 0x00000002;
inline constexpr SdkResult kNotInitialized = 0x00000007;
inline constexpr SdkResult kPropertyUnavailable = 0x00000050;
inline constexpr SdkResult kInvalidParameter = 0x00000060;
inline constexpr SdkResult kInvalidHandle = 0x00000061;
inline constexpr SdkResult kBufferTooSmall = 0x00000063;
inline constexpr SdkResult kSessionNotOpen = 0x00002003;
inline constexpr SdkResult kSessionAlreadyOpen = 0x0000201E;
}  // namespace result

// The data type get-size reports for text.
inline constexpr std::uint32_t kDataTypeString = 2;

class VirtualSdk final : public CameraSdk {
public:
    // Lays every camera's object and cache out in `memory`, which must outlive this.
    VirtualSdk(Scenario scenario, VirtualMemory& memory);

    SdkResult initialize() override;
    SdkResult terminate() override;
    SdkResult release(SdkHandle object) override;
    SdkResult getChildCount(SdkHandle list, std::uint32_t& count) override;
    SdkResult getChildAtIndex(SdkHandle list, std::int32_t index, SdkHandle& child) override;
    SdkResult getPropertySize(SdkHandle camera, PropertyId id, std::int32_t param, std::uint32_t& dataType,
                              std::uint32_t& size) override;
    SdkResult getPropertyData(SdkHandle camera, PropertyId id, std::int32_t param, std::uint32_t size,
                              void* buffer) override;
    SdkResult getCameraList(SdkHandle& list) override;
    SdkResult openSession(SdkHandle camera) override;
    SdkResult closeSession(SdkHandle camera) override;

    // What tests look at afterwards.
    struct Counters {
        int initialized = 0;  // successful initialise calls
        int terminated = 0;   // successful shut-down calls
        int sessionsOpened = 0;
        int sessionsClosed = 0;
    };
    const Counters& counters() const { return counters_; }
    bool isInitialized() const { return initialized_; }
    // Handles given out and not yet released (a list, or a camera reference).
    std::size_t liveHandles() const;
    // Cameras whose session is open.
    std::size_t openSessions() const;
    // The address of each camera's object, in list order: what get_child hands out.
    const std::vector<std::uint32_t>& cameraObjects() const { return cameraObjects_; }
    const MemoryReader& memory() const { return memory_; }

private:
    struct Handle {
        enum class Kind { List, Camera } kind;
        std::size_t camera = 0;  // index, for a camera
        int references = 0;
    };

    std::optional<SdkResult> forcedResult(SdkOperation op) const;
    Handle* liveHandle(SdkHandle handle, Handle::Kind kind);
    SdkResult cameraForRead(SdkHandle camera, PropertyId id, const PropertyValue*& value);

    Scenario scenario_;
    VirtualMemory& memory_;
    std::uint32_t cameraList_ = 0;  // the one list object every get_camera_list refers to
    std::vector<std::uint32_t> cameraObjects_;
    std::vector<bool> sessionOpen_;
    std::map<SdkHandle, Handle> handles_;
    bool initialized_ = false;
    Counters counters_;
};

// Lays one camera object out: at offset 20 the pointer to its cache container.
// Returns the camera object's address.
std::uint32_t layOutCamera(VirtualMemory& memory, const CameraSpec& camera);

}  // namespace frametick::virtualcam
