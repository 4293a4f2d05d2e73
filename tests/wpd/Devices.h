#pragma once
// The portable devices the double lists: one camera per responder named in
// FRAMETICK_WPD_PTPIP, and a phone (no camera behind it) where FRAMETICK_WPD_PHONE
// asks for one, listed first so that a program that does not look at a device's type
// opens it.

#include <string>
#include <vector>

#include "Knobs.h"
#include "camera/wpd/WpdApi.h"

namespace frametick::wpd::testdouble {

struct DeviceEntry {
    std::wstring id;
    bool phone = false;
    Responder responder;  // a camera's
};

std::vector<DeviceEntry> listDevices(const Knobs& knobs);

IPortableDeviceManager* newManager();
IPortableDevice* newDevice();

// A call the knobs stall at `point`: it never answers, and nothing cancels it, until
// a minute has passed (longer than any reading's deadline in the tests); then it fails
// as a device that stopped answering. S_OK at once for a call not stalled.
HRESULT stallAt(const Knobs& knobs, StallPoint point, const std::string& what);

// The WPD errors of a device's state (FACILITY_WPD).
inline constexpr HRESULT kDeviceAlreadyOpened = static_cast<HRESULT>(0x80042001);
inline constexpr HRESULT kDeviceNotOpen = static_cast<HRESULT>(0x80042002);
inline constexpr HRESULT kNotSupported = static_cast<HRESULT>(0x80070032);        // ERROR_NOT_SUPPORTED
inline constexpr HRESULT kInsufficientBuffer = static_cast<HRESULT>(0x8007007A);  // ERROR_INSUFFICIENT_BUFFER

// The phone's texts.
inline constexpr const wchar_t* kPhoneManufacturer = L"Frametick";
inline constexpr const wchar_t* kPhoneModel = L"Test Phone";

}  // namespace frametick::wpd::testdouble
