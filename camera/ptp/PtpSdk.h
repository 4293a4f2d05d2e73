#pragma once
// The camera SDK over any carrier of PTP operations: the ten operations, for the
// cameras a PtpDeviceList names. Handles are numbers of our own that stand for the
// objects below, checked on every call and never reused; nothing of the carrier is
// handed out. A session here is the carrier's open device: the carrier owns PTP's
// own session (WPD's driver opens it), so nothing here sends OpenSession.
//
// Each text and the count come out as the Linux reader's libgphoto2 gives them for
// the same body (TextSources.h, ReaderText.h, MakerCounters.h).

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "PtpBackend.h"
#include "PtpBody.h"
#include "PtpCard.h"
#include "camera/CameraSdk.h"
#include "camera/SdkObjects.h"
#include "camera/CountOrigin.h"

namespace frametick::ptp {

// The data type get-size reports for text, as the other SDKs report it.
inline constexpr std::uint32_t kDataTypeString = kTextDataType;

class PtpSdk final : public CameraSdk {
public:
    PtpSdk(std::unique_ptr<PtpDeviceList> devices, PtpBackendOptions options);
    ~PtpSdk() override;
    PtpSdk(const PtpSdk&) = delete;
    PtpSdk& operator=(const PtpSdk&) = delete;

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

    // The shutter counter of a camera whose session is open, as the bit pattern of
    // the camera's unsigned count: the counter of the maker the body names; nullopt
    // when it has none or does not tell it.
    std::optional<std::int32_t> shutterCounter(SdkHandle camera);
    // Of the last reading: the maker, where the count came from, and why the reading
    // ended early (the note).
    CountOrigin countOrigin() const;
    CameraCard* card(SdkHandle camera);
    const std::vector<std::string>& notes() const { return notes_; }
    std::size_t liveHandles() const { return objects_.size(); }

private:
    struct ListObject {
        std::vector<PtpDeviceEntry> entries;
    };
    struct CameraObject {
        PtpDeviceEntry entry;
        std::unique_ptr<PtpBody> body;                           // while the session is open
        std::unique_ptr<PtpCard> card;                           // likewise
        std::map<PropertyId, std::optional<std::string>> texts;  // read once per session
    };

    std::vector<PtpDeviceEntry> chosen(const std::vector<PtpDeviceEntry>& cameras);
    SdkResult findText(SdkHandle camera, PropertyId id, std::int32_t param, const std::string*& text);
    std::optional<std::string> readText(PtpBody& body, PropertyId id);
    std::optional<std::string> propertyText(PtpBody& body, const struct TextSource& source);
    std::optional<std::uint64_t> counterValue(PtpBody& body, const struct MakerCounter& counter);
    void closeCamera(CameraObject& camera);
    // A failed carrier's first failure, for the reading's note.
    void noteFailure(PtpBody& body, const std::string& where);
    void note(std::string text);
    // The note of a reading its deadline ended; `said` in parentheses, or empty.
    std::string tooSlowNote(const std::string& said = {}) const;

    std::unique_ptr<PtpDeviceList> devices_;
    PtpBackendOptions options_;
    bool initialized_ = false;
    std::chrono::steady_clock::time_point deadline_;
    SdkObjects<ListObject, CameraObject> objects_;
    std::vector<std::string> notes_;
    std::string readingNote_;  // the first place the reading failed
    CountOrigin origin_;
};

}  // namespace frametick::ptp
