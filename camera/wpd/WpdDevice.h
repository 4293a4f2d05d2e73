#pragma once
// One portable device opened through WPD, and the MTP extension commands sent to it.

#include <cstdint>
#include <string>

#include "CommandWatchdog.h"
#include "ComOwners.h"
#include "MtpCommands.h"
#include "WpdApi.h"

namespace frametick::wpd {

// Creates a value bag or a collection; S_OK or COM's failure.
HRESULT createValues(ComPtr<IPortableDeviceValues>& values);

// Which of the device's two classes openDevice may make.
enum class DeviceClass : std::uint8_t {
    kEither,            // the free-threaded one, else the apartment one
    kFreeThreadedOnly,  // REGDB_E_CLASSNOTREG when there is none
};

// The device opened with `access` (GENERIC_READ, ...), or the HRESULT that kept it
// closed. The free-threaded class is tried first, so that the device can be used
// from the window's apartment and the command line's alike, and handed from the
// thread that opened it to another.
HRESULT openDevice(const std::wstring& id, DWORD access, ComPtr<IPortableDevice>& device,
                   bool* freeThreaded = nullptr, DeviceClass which = DeviceClass::kEither);

// An opened device that is closed before it is released, on whichever thread lets
// go of it (the one that opened it, when the reading stopped waiting for it).
struct OpenedDevice {
    OpenedDevice() = default;
    OpenedDevice(OpenedDevice&&) = default;
    OpenedDevice& operator=(OpenedDevice&&) = default;
    ~OpenedDevice() {
        if (device) device->Close();
    }
    ComPtr<IPortableDevice> device;
    HRESULT result = E_FAIL;
};

// What the device object says of itself.
struct DeviceTexts {
    std::optional<std::uint32_t> type;
    std::string manufacturer;
    std::string model;
};
HRESULT readDeviceTexts(IPortableDevice& device, DeviceTexts& texts);

// An open device for the reading: COM for as long as it lives, the device closed and
// released before COM is let go.
class WpdSender final : public MtpCommandSender {
public:
    WpdSender();
    ~WpdSender() override;
    WpdSender(const WpdSender&) = delete;
    WpdSender& operator=(const WpdSender&) = delete;

    // COM's state on this thread; S_OK once the device is open. Past `until` the
    // reading stops waiting for a driver that has not answered Open: `tooSlow` is set
    // and the device is let go by the thread that opens it, whenever it answers.
    HRESULT open(const std::wstring& id, std::optional<std::chrono::steady_clock::time_point> until, bool& tooSlow);
    MtpReply send(const MtpRequest& request) override;
    void setCutOff(std::optional<std::chrono::steady_clock::time_point> at) override { cutOff_ = at; }

private:
    ComInit com_;  // first: let go of last
    ComPtr<IPortableDevice> device_;
    // Whether device_ is the free-threaded class, which another thread may cancel.
    bool freeThreaded_ = false;
    std::optional<std::chrono::steady_clock::time_point> cutOff_;
    CommandWatchdog watchdog_;  // last: stopped before the device is let go
};

}  // namespace frametick::wpd
