// The device manager: the listed devices and their names. A camera's names come from
// its responder's DeviceInfo, asked for once per manager over a connection of its own.

#include <map>
#include <mutex>
#include <new>

#include "ComSupport.h"
#include "Devices.h"
#include "PtpIpLink.h"

namespace frametick::wpd::testdouble {

std::vector<DeviceEntry> listDevices(const Knobs& knobs) {
    std::vector<DeviceEntry> devices;
    if (knobs.phone) devices.push_back({L"\\\\?\\frametick-double#phone#1", true, {}});
    for (const auto& responder : knobs.responders) {
        const std::wstring address = widen(responder.host) + L":" + std::to_wstring(responder.port);
        devices.push_back({L"\\\\?\\frametick-double#ptpip#" + address, false, responder});
    }
    return devices;
}

namespace {

struct Names {
    std::wstring friendly;
    std::wstring manufacturer;
    std::wstring description;
};

// Copies `text` to a caller's buffer of `*length` characters, as the manager's
// getters do: a null buffer asks for the length, which counts the terminating null.
HRESULT giveText(const std::wstring& text, WCHAR* buffer, DWORD* length) {
    if (!length) return E_POINTER;
    const auto needed = static_cast<DWORD>(text.size() + 1);
    if (!buffer) {
        *length = needed;
        return S_OK;
    }
    if (*length < needed) {
        *length = needed;
        return kInsufficientBuffer;
    }
    std::copy(text.c_str(), text.c_str() + needed, buffer);
    *length = needed;
    return S_OK;
}

class Manager final : public ComObject<IPortableDeviceManager, kIidPortableDeviceManager> {
public:
    Manager() { refresh(); }

    HRESULT STDMETHODCALLTYPE GetDevices(LPWSTR* ids, DWORD* count) override {
        if (!count) return E_POINTER;
        std::lock_guard guard(lock_);
        if (const HRESULT stalled = stallAt(knobs_, StallPoint::kList, "list"); FAILED(stalled)) return stalled;
        if (!ids) {
            *count = static_cast<DWORD>(devices_.size());
            return S_OK;
        }
        const DWORD n = std::min<DWORD>(*count, static_cast<DWORD>(devices_.size()));
        for (DWORD i = 0; i < n; ++i) {
            ids[i] = taskString(devices_[i].id);
            if (!ids[i]) {
                for (DWORD j = 0; j < i; ++j) CoTaskMemFree(ids[j]);
                return E_OUTOFMEMORY;
            }
        }
        *count = n;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RefreshDeviceList() override {
        std::lock_guard guard(lock_);
        refresh();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDeviceFriendlyName(LPCWSTR id, WCHAR* name, DWORD* length) override {
        return text(id, name, length, &Names::friendly);
    }
    HRESULT STDMETHODCALLTYPE GetDeviceDescription(LPCWSTR id, WCHAR* description, DWORD* length) override {
        return text(id, description, length, &Names::description);
    }
    HRESULT STDMETHODCALLTYPE GetDeviceManufacturer(LPCWSTR id, WCHAR* manufacturer, DWORD* length) override {
        return text(id, manufacturer, length, &Names::manufacturer);
    }
    // The device's registry properties: none kept here.
    HRESULT STDMETHODCALLTYPE GetDeviceProperty(LPCWSTR id, LPCWSTR property, BYTE*, DWORD* size, DWORD*) override {
        if (!id || !property || !size) return E_POINTER;
        return kNotFound;
    }
    HRESULT STDMETHODCALLTYPE GetPrivateDevices(LPWSTR*, DWORD* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }

private:
    void refresh() {
        knobs_ = readKnobs();
        devices_ = listDevices(knobs_);
        names_.clear();
    }
    HRESULT text(LPCWSTR id, WCHAR* buffer, DWORD* length, std::wstring Names::*which) {
        if (!id || !length) return E_POINTER;
        std::lock_guard guard(lock_);
        const auto device = std::find_if(devices_.begin(), devices_.end(), [&](const auto& d) { return d.id == id; });
        if (device == devices_.end()) return kNotFound;
        return giveText(namesOf(*device).*which, buffer, length);
    }
    const Names& namesOf(const DeviceEntry& device) {
        auto known = names_.find(device.id);
        if (known != names_.end()) return known->second;
        Names names;
        if (device.phone) {
            names = {kPhoneModel, kPhoneManufacturer, L"A phone (test double)"};
        } else {
            const std::wstring address = widen(device.responder.host) + L":" + std::to_wstring(device.responder.port);
            std::string error;
            if (const auto info = queryDeviceInfo(device.responder, error)) {
                names = {widen(info->model), widen(info->manufacturer), L"PTP/IP camera at " + address + L" (test double)"};
            } else {
                // Listed all the same: a device can go between the listing and the open.
                warn("no DeviceInfo from " + narrow(address) + ": " + error);
                names = {address, L"", L"PTP/IP camera at " + address + L" (not answering)"};
            }
        }
        return names_.emplace(device.id, std::move(names)).first->second;
    }

    std::mutex lock_;
    Knobs knobs_;
    std::vector<DeviceEntry> devices_;
    std::map<std::wstring, Names> names_;
};

}  // namespace

IPortableDeviceManager* newManager() {
    try {
        return new Manager;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace frametick::wpd::testdouble
