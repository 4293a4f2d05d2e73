/*
 * Plays a camera SDK over a scenario: the constructor writes each camera's object and record list
 * into the given memory, and the addresses of those objects then serve as handles. A caller goes
 * from initialise to the list, to a child, to an open session, to property reads. A result forced
 * by the scenario is returned before initialisation, handles or sessions are looked at. Reference
 * counts and session flags are kept apart, so releasing a handle closes no session.
 */
#include "VirtualSdk.h"

#include <algorithm>
#include <cstring>

#include "camera/ShutterCountLookup.h"

namespace frametick::virtualcam {
namespace {

namespace layout = cache_layout;

constexpr std::uint32_t kCameraObjectSize = 32;
constexpr std::uint32_t kContainerSize = 8;
constexpr std::uint32_t kNodeSize = 12;
constexpr std::uint32_t kRecordSize = 16;
constexpr std::uint32_t kValueSize = 4;
constexpr std::uint32_t kListObjectSize = 16;

Half other(Half half) { return half == Half::Low ? Half::High : Half::Low; }

}  // namespace

// Links the object to a container, the container to a sentinel, and the sentinel to one node per
// record, in order. Pointers not written stay 0 because allocate returns zeroed memory; a null
// container, a missing record and a missing value are all made that way.
std::uint32_t layOutCamera(VirtualMemory& memory, const CameraSpec& camera) {
    const CacheSpec cache = camera.effectiveCache();
    const std::uint32_t object = memory.allocate(cache.half, kCameraObjectSize);
    if (cache.nullContainer) return object;

    const std::uint32_t container = memory.allocate(cache.half, kContainerSize);
    const std::uint32_t sentinel = memory.allocate(cache.half, kNodeSize);
    memory.write32(object + layout::kCameraContainer, container);
    memory.write32(container + layout::kContainerSentinel, sentinel);

    // Starting at the sentinel lets the first node be linked like the others. Two records give
    // sentinel, first, second, sentinel; with none, the sentinel points to itself.
    std::uint32_t previous = sentinel;
    for (const auto& entry : cache.records) {
        const std::uint32_t node = memory.allocate(cache.half, kNodeSize);
        memory.write32(previous + layout::kNodeNext, node);
        if (entry) {
            // Record and value each choose their half relative to the cache's, not to each other:
            // with a low cache and both flags set, both lie high.
            const std::uint32_t record =
                memory.allocate(entry->recordInOtherHalf ? other(cache.half) : cache.half, kRecordSize);
            memory.write16(record + layout::kRecordCode, entry->code);
            if (entry->value) {
                const std::uint32_t value =
                    memory.allocate(entry->valueInOtherHalf ? other(cache.half) : cache.half, kValueSize);
                memory.write32(value, *entry->value);
                memory.write32(record + layout::kRecordValue, value);
            }
            memory.write32(node + layout::kNodeRecord, record);
        }
        previous = node;
    }
    memory.write32(previous + layout::kNodeNext, sentinel);  // the list is circular
    return object;
}

// Cameras are read through scenario_, since the parameter has been moved from. The list object has
// memory of its own so that its address, used as a handle, differs from every camera's.
// sessionOpen_ shares its index with cameraObjects_.
VirtualSdk::VirtualSdk(Scenario scenario, VirtualMemory& memory) : scenario_(std::move(scenario)), memory_(memory) {
    cameraList_ = memory_.allocate(Half::Low, kListObjectSize);
    for (const auto& camera : scenario_.cameras) cameraObjects_.push_back(layOutCamera(memory_, camera));
    sessionOpen_.assign(cameraObjects_.size(), false);
}

// A forced result ends the operation before it changes state or fills an output, even if the
// forced value is success. Forcing initialise therefore leaves initialized_ false, and later
// unforced operations report kNotInitialized.
std::optional<SdkResult> VirtualSdk::forcedResult(SdkOperation op) const {
    const auto it = scenario_.results.find(op);
    if (it == scenario_.results.end()) return std::nullopt;
    return it->second;
}

// The kind must match too, so a list handle passed as a camera is refused like an unknown one. The
// pointer holds until release erases the entry.
VirtualSdk::Handle* VirtualSdk::liveHandle(SdkHandle handle, Handle::Kind kind) {
    const auto it = handles_.find(handle);
    if (it == handles_.end() || it->second.kind != kind) return nullptr;
    return &it->second;
}

// Counts distinct objects, not references: a camera fetched twice counts once until both
// references are released.
std::size_t VirtualSdk::liveHandles() const { return handles_.size(); }

std::size_t VirtualSdk::openSessions() const {
    return static_cast<std::size_t>(std::count(sessionOpen_.begin(), sessionOpen_.end(), true));
}

SdkResult VirtualSdk::initialize() {
    if (auto forced = forcedResult(SdkOperation::Initialize)) return *forced;
    initialized_ = true;
    ++counters_.initialized;
    return kSdkOk;
}

SdkResult VirtualSdk::terminate() {
    if (auto forced = forcedResult(SdkOperation::Terminate)) return *forced;
    if (!initialized_) return result::kNotInitialized;
    // Handles and sessions are left as they are, so a caller's leaks stay visible.
    initialized_ = false;
    ++counters_.terminated;
    return kSdkOk;
}

// Drops one reference; at 0 the entry goes, and a further release gives kInvalidHandle. The
// session flag is left alone, so fetching the camera again finds an open session still open.
SdkResult VirtualSdk::release(SdkHandle object) {
    if (auto forced = forcedResult(SdkOperation::Release)) return *forced;
    if (!initialized_) return result::kNotInitialized;
    const auto it = handles_.find(object);
    if (it == handles_.end()) return result::kInvalidHandle;
    if (--it->second.references == 0) handles_.erase(it);
    return kSdkOk;
}

SdkResult VirtualSdk::getCameraList(SdkHandle& list) {
    if (auto forced = forcedResult(SdkOperation::GetCameraList)) return *forced;
    if (!initialized_) return result::kNotInitialized;
    // try_emplace adds an entry with 0 references only when there is none, so a first call ends at
    // 1 and a second at 2, each needing its own release.
    auto& handle = handles_.try_emplace(cameraList_, Handle{Handle::Kind::List}).first->second;
    ++handle.references;
    list = cameraList_;
    return kSdkOk;
}

SdkResult VirtualSdk::getChildCount(SdkHandle list, std::uint32_t& count) {
    if (auto forced = forcedResult(SdkOperation::GetChildCount)) return *forced;
    if (!initialized_) return result::kNotInitialized;
    if (!liveHandle(list, Handle::Kind::List)) return result::kInvalidHandle;
    count = static_cast<std::uint32_t>(cameraObjects_.size());
    return kSdkOk;
}

SdkResult VirtualSdk::getChildAtIndex(SdkHandle list, std::int32_t index, SdkHandle& child) {
    if (auto forced = forcedResult(SdkOperation::GetChildAtIndex)) return *forced;
    if (!initialized_) return result::kNotInitialized;
    if (!liveHandle(list, Handle::Kind::List)) return result::kInvalidHandle;
    if (index < 0 || static_cast<std::size_t>(index) >= cameraObjects_.size()) return result::kInvalidParameter;
    const auto camera = static_cast<std::size_t>(index);
    auto& handle = handles_.try_emplace(cameraObjects_[camera], Handle{Handle::Kind::Camera, camera}).first->second;
    ++handle.references;
    child = cameraObjects_[camera];
    return kSdkOk;
}

// The flag belongs to the camera, not to a reference, so a second open fails until closeSession
// clears it, even if the handle was released and fetched again in between.
SdkResult VirtualSdk::openSession(SdkHandle camera) {
    if (auto forced = forcedResult(SdkOperation::OpenSession)) return *forced;
    if (!initialized_) return result::kNotInitialized;
    const Handle* handle = liveHandle(camera, Handle::Kind::Camera);
    if (!handle) return result::kInvalidHandle;
    if (sessionOpen_[handle->camera]) return result::kSessionAlreadyOpen;
    sessionOpen_[handle->camera] = true;
    ++counters_.sessionsOpened;
    return kSdkOk;
}

SdkResult VirtualSdk::closeSession(SdkHandle camera) {
    if (auto forced = forcedResult(SdkOperation::CloseSession)) return *forced;
    if (!initialized_) return result::kNotInitialized;
    const Handle* handle = liveHandle(camera, Handle::Kind::Camera);
    if (!handle) return result::kInvalidHandle;
    if (!sessionOpen_[handle->camera]) return result::kSessionNotOpen;
    sessionOpen_[handle->camera] = false;
    ++counters_.sessionsClosed;
    return kSdkOk;
}

// Shared by both property calls, so a scenario's sizeFailure stops reading the data as well as the
// size. On success value points into scenario_, so nothing is copied here; on failure it is left
// unset.
SdkResult VirtualSdk::cameraForRead(SdkHandle camera, PropertyId id, const PropertyValue*& value) {
    if (!initialized_) return result::kNotInitialized;
    const Handle* handle = liveHandle(camera, Handle::Kind::Camera);
    if (!handle) return result::kInvalidHandle;
    if (!sessionOpen_[handle->camera]) return result::kSessionNotOpen;
    const auto& properties = scenario_.cameras[handle->camera].properties;
    const auto it = properties.find(id);
    if (it == properties.end()) return result::kPropertyUnavailable;
    if (it->second.sizeFailure) return *it->second.sizeFailure;
    value = &it->second;
    return kSdkOk;
}

SdkResult VirtualSdk::getPropertySize(SdkHandle camera, PropertyId id, std::int32_t param, std::uint32_t& dataType,
                                      std::uint32_t& size) {
    if (auto forced = forcedResult(SdkOperation::GetPropertySize)) return *forced;
    const PropertyValue* value = nullptr;
    if (const SdkResult r = cameraForRead(camera, id, value); r != kSdkOk) return r;
    if (param != 0) return result::kInvalidParameter;
    dataType = kDataTypeString;
    size = value->reportedSize;
    return kSdkOk;
}

// Fills exactly reportedSize bytes and leaves the rest of a larger buffer untouched. With
// reportedSize 8, a size of 7 fails; 5 bytes held give 5 copied and 3 zeros, and 10 held are cut
// to 8.
SdkResult VirtualSdk::getPropertyData(SdkHandle camera, PropertyId id, std::int32_t param, std::uint32_t size,
                                      void* buffer) {
    if (auto forced = forcedResult(SdkOperation::GetPropertyData)) return *forced;
    const PropertyValue* value = nullptr;
    if (const SdkResult r = cameraForRead(camera, id, value); r != kSdkOk) return r;
    if (param != 0 || buffer == nullptr) return result::kInvalidParameter;
    if (size < value->reportedSize) return result::kBufferTooSmall;
    // A scenario built in code may hold fewer bytes than it reports; the rest reads as zeros.
    const std::size_t held = std::min<std::size_t>(value->bytes.size(), value->reportedSize);
    std::memcpy(buffer, value->bytes.data(), held);
    std::memset(static_cast<char*>(buffer) + held, 0, value->reportedSize - held);
    return kSdkOk;
}

}  // namespace frametick::virtualcam
