/*
 * Passes each call of the SDK seam to the matching library entry, converting between SdkHandle and
 * the library's object pointer on the way; result codes come back unchanged. Only initialize()
 * sets library_, so it has to come first: until a load succeeds, the other methods answer
 * kLibraryUnavailable and leave their outputs alone.
 */
#include "EdsdkSdk.h"

namespace frametick::windows {
namespace {

FrametickSdkRef toRef(SdkHandle handle) { return reinterpret_cast<FrametickSdkRef>(handle); }
SdkHandle toHandle(FrametickSdkRef ref) { return reinterpret_cast<SdkHandle>(ref); }

}  // namespace

SdkResult EdsdkSdk::initialize() {
    if (!library_) {
        // A retry starts with an empty text, since a non-empty unavailable() is what tells
        // EdsdkBackend that the library is absent.
        unavailable_.clear();
        library_ = EdsdkLibrary::shared(unavailable_);
    }
    return library_ ? library_->entries().initialize() : kLibraryUnavailable;
}

// library_ is kept, so a later initialize() goes straight to the entry without loading again.
SdkResult EdsdkSdk::terminate() { return library_ ? library_->entries().terminate() : kLibraryUnavailable; }

SdkResult EdsdkSdk::release(SdkHandle object) {
    return library_ ? library_->entries().release(toRef(object)) : kLibraryUnavailable;
}

SdkResult EdsdkSdk::getChildCount(SdkHandle list, std::uint32_t& count) {
    return library_ ? library_->entries().getChildCount(toRef(list), &count) : kLibraryUnavailable;
}

SdkResult EdsdkSdk::getChildAtIndex(SdkHandle list, std::int32_t index, SdkHandle& child) {
    if (!library_) return kLibraryUnavailable;
    FrametickSdkRef ref = nullptr;
    const SdkResult result = library_->entries().getChild(toRef(list), index, &ref);
    if (result == kSdkOk) child = toHandle(ref);
    return result;
}

SdkResult EdsdkSdk::getPropertySize(SdkHandle camera, PropertyId id, std::int32_t param, std::uint32_t& dataType,
                                    std::uint32_t& size) {
    if (!library_) return kLibraryUnavailable;
    // Both outputs go to the library directly: what they hold after a failure is up to it, so
    // check the result first.
    return library_->entries().getPropertySize(toRef(camera), id, param, &dataType, &size);
}

SdkResult EdsdkSdk::getPropertyData(SdkHandle camera, PropertyId id, std::int32_t param, std::uint32_t size,
                                    void* buffer) {
    if (!library_) return kLibraryUnavailable;
    return library_->entries().getPropertyData(toRef(camera), id, param, size, buffer);
}

SdkResult EdsdkSdk::getCameraList(SdkHandle& list) {
    if (!library_) return kLibraryUnavailable;
    // The library fills a local, so a failure leaves `list` as it was: listEdsdkCameras starts
    // from kNullHandle and releases only a handle that differs from it.
    FrametickSdkRef ref = nullptr;
    const SdkResult result = library_->entries().getCameraList(&ref);
    if (result == kSdkOk) list = toHandle(ref);
    return result;
}

SdkResult EdsdkSdk::openSession(SdkHandle camera) {
    return library_ ? library_->entries().openSession(toRef(camera)) : kLibraryUnavailable;
}

SdkResult EdsdkSdk::closeSession(SdkHandle camera) {
    return library_ ? library_->entries().closeSession(toRef(camera)) : kLibraryUnavailable;
}

}  // namespace frametick::windows
