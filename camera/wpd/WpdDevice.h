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

// The device opened with `access` (GENERIC_READ, ...), or the HRESULT that kept it
// closed. The free-threaded class is tried first, so that the device can be used
// from the window's apartment and the command line's alike.
HRESULT openDevice(const std::wstring& id, DWORD access, ComPtr<IPortableDevice>& device,
                   bool* freeThreaded = nullptr);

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

    // COM's state on this thread; S_OK once the device is open.
    HRESULT open(const std::wstring& id);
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
