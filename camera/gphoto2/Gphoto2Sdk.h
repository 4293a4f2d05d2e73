#pragma once
// The camera SDK of the Linux program, over libgphoto2 and its ptp2 driver: the ten
// operations, for the cameras libgphoto2 finds on USB or the one camera at a given
// port. Handles are numbers of our own that stand for the objects below, checked on
// every call; nothing of libgphoto2 is handed out.
//
// Texts go through as libgphoto2 gives them, byte for byte: the camera's own 8-bit
// texts (a Canon's owner, artist, copyright, body serial) as the camera sends them,
// and its PTP strings (the device description's model, firmware version, serial
// number and maker, a Nikon's or Fujifilm's text properties) in UTF-8: the camera is
// opened with the thread's character set UTF-8 (ThreadUtf8Locale.h), whatever the
// process's locale.

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Gphoto2Card.h"
#include "Gphoto2Owners.h"
#include "PrivateDriverDir.h"
#include "camera/CameraSdk.h"
#include "camera/SdkObjects.h"
#include "camera/CountOrigin.h"

namespace frametick::gphoto2 {

// The data type get-size reports for text.
inline constexpr std::uint32_t kDataTypeString = kTextDataType;

// The ptp2 driver's model for a camera reached over the network.
inline constexpr std::string_view kPtpIpModel = "PTP/IP Camera";
inline constexpr std::string_view kUsbPrefix = "usb:";
inline constexpr std::string_view kPtpIpPrefix = "ptpip:";

// The libgphoto2 widget (configuration entry) each text property is read from, in
// the order they are tried.
struct TextSource {
    PropertyId id;
    std::string_view widget;
    std::string_view fallback;  // empty: none
};
inline constexpr std::array<TextSource, 6> kTextSources{{
    {property::kProductName, "cameramodel", ""},
    {property::kSerialNumber, "eosserialnumber", "serialnumber"},  // the body's, else the device's
    {property::kFirmwareVersion, "deviceversion", ""},
    {property::kOwnerName, "ownername", ""},
    {property::kArtist, "artist", ""},
    {property::kCopyright, "copyright", ""},
}};

// The maker's name as the body's DeviceInfo gives it; it picks the counter to read
// (MakerCounters.h).
inline constexpr std::string_view kManufacturerWidget = "manufacturer";

// The text widgets libgphoto2 fills from the DeviceInfo: PTP strings on every body.
inline constexpr std::array<std::string_view, 3> kDeviceInfoWidgets{"cameramodel", "deviceversion", "serialnumber"};

// A text widget's value as this SDK hands it over, in the SDK's 8-bit form
// (AnsiText.h). A PTP string, which libgphoto2 gives in UTF-8, becomes its
// Windows-1252 bytes ('?' for a character the code page lacks). A Canon body's
// settings (owner, artist, copyright, body serial) are the camera's own 8-bit bytes,
// which libgphoto2 takes from its events or a byte array unconverted: they go
// through as they are. `canonBody`: the body names Canon as its maker.
std::string sdkText(std::string text, std::string_view widget, bool canonBody);

// A range widget's value as a count's text: its whole part, when that is a 32-bit
// value, signed or not (a float past that range has no integer to convert to);
// nullopt otherwise.
std::optional<std::string> rangeValueText(float value);

class Gphoto2Sdk final : public CameraSdk {
public:
    // `port` empty: every camera found on USB; else that one camera. `libraryLog`:
    // what libgphoto2 prints to standard error reaches it; else it is kept from the
    // terminal, and a failed open's notes quote it.
    // `timeout`: how long a reading (initialize to terminate) may take; past it every
    // libgphoto2 call that waits on the camera is cancelled, and a note says so.
    explicit Gphoto2Sdk(std::string port = {}, bool libraryLog = false,
                        std::chrono::seconds timeout = std::chrono::seconds{60});
    ~Gphoto2Sdk() override;
    Gphoto2Sdk(const Gphoto2Sdk&) = delete;
    Gphoto2Sdk& operator=(const Gphoto2Sdk&) = delete;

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
    // the camera's unsigned count: the counter of the maker the body names
    // (MakerCounters.h); nullopt when the camera has none.
    std::optional<std::int32_t> shutterCounter(SdkHandle camera);

    // Of the last shutterCounter() call: the maker, and where the count came from.
    const CountOrigin& countOrigin() const { return origin_; }

    // The card of a camera whose session is open, valid while it stays open; nullptr
    // for any other handle.
    CameraCard* card(SdkHandle camera);

    // What libgphoto2 reported that a status text cannot say, and what to do about it.
    const std::vector<std::string>& notes() const { return notes_; }
    bool isInitialized() const { return initialized_; }
    // The reading ran past its deadline.
    bool timedOut() const { return timedOut_; }
    // Why the reading ended early, for the reading's own note: the camera answered too
    // slowly, or stopped answering (and where); empty when it did neither.
    std::string readingNote() const;
    std::size_t liveHandles() const { return objects_.size(); }

private:
    struct Entry {
        std::string model;
        std::string port;
    };
    struct ListObject {
        std::vector<Entry> entries;
    };
    struct CameraObject {
        Entry entry;
        CameraPtr camera;  // set while the session is open
        std::map<PropertyId, std::optional<std::string>> texts;  // read once per session
        std::optional<bool> canon;                               // whether the body names Canon; read once
        std::unique_ptr<Gphoto2Card> card;                       // while the session is open
    };

    bool anyUsbCandidate() const;
    // The driver's table of its some 2,900 models, loaded when a camera is first to be
    // detected or opened (see initialize()).
    SdkResult loadAbilities();
    SdkResult detectCameras(std::vector<Entry>& entries);
    SdkResult findText(SdkHandle camera, PropertyId id, std::int32_t param, const std::string*& text);
    std::optional<std::string> readWidgetText(Camera* camera, std::string_view name);
    void exitCamera(CameraObject& camera);
    void noteOpenFailure(const Entry& entry, int gpResult);
    void noteLostCamera(int gpResult, std::string_view where);
    template <typename Call>
    int quietly(Call call);
    // What is left of the deadline, never less than the least USB wait.
    std::chrono::milliseconds usbTimeoutLeft() const;
    // Bounds each USB transfer of the open cameras by what is left of the deadline.
    void boundUsbTimeouts();
    static void onContextError(GPContext* context, const char* text, void* data);
    static GPContextFeedback onContextCancel(GPContext* context, void* data);

    std::string port_;
    bool libraryLog_ = false;
    std::chrono::seconds timeout_;
    std::chrono::steady_clock::time_point deadline_;
    bool timedOut_ = false;
    std::string sessionPort_;  // the port of the camera opened last
    std::string lostNote_;  // the first place the camera stopped answering
    bool initialized_ = false;
    ContextPtr context_;
    std::optional<PrivateDriverDir> driverDir_;
    std::optional<PrivateDriverDir> portDriverDir_;  // a named port's driver alone
    LoadedModule driver_;                             // ptp2.so, loaded once for the session
    LoadedModule portDriver_;                         // and the named port's driver
    AbilitiesListPtr abilities_;
    PortInfoListPtr ports_;
    SdkObjects<ListObject, CameraObject> objects_;
    std::vector<std::string> contextErrors_;  // since the last call that clears them
    std::vector<std::string> driverOutput_;   // what libgphoto2 printed meanwhile
    std::vector<std::string> notes_;
    CountOrigin origin_;
};

}  // namespace frametick::gphoto2
