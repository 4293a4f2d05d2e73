#include "WpdDeviceList.h"

#include <vector>

#include "DeadlineWorker.h"
#include "MtpTransport.h"
#include "WpdDevice.h"

namespace frametick::wpd {
namespace {

// More devices than anyone plugs in: a larger count is not believed.
constexpr DWORD kMaxDevices = 256;
// Friendly names past this are cut.
constexpr DWORD kMaxNameLength = 1024;

std::string whyUnlisted(HRESULT result) {
    if (result == REGDB_E_CLASSNOTREG)
        return "Windows Portable Devices is not available on this system: " + describe(result);
    return "Windows cannot list its portable devices: " + describe(result);
}

std::string friendlyName(IPortableDeviceManager& manager, const wchar_t* id) {
    DWORD length = 0;
    if (FAILED(manager.GetDeviceFriendlyName(id, nullptr, &length)) || length == 0) return {};
    if (length > kMaxNameLength) length = kMaxNameLength;
    std::vector<WCHAR> name(length + 1, L'\0');
    if (FAILED(manager.GetDeviceFriendlyName(id, name.data(), &length))) return {};
    name.back() = L'\0';
    return utf8(name.data(), wcsnlen(name.data(), name.size()));
}

std::string manufacturerName(IPortableDeviceManager& manager, const wchar_t* id) {
    DWORD length = 0;
    if (FAILED(manager.GetDeviceManufacturer(id, nullptr, &length)) || length == 0) return {};
    if (length > kMaxNameLength) length = kMaxNameLength;
    std::vector<WCHAR> name(length + 1, L'\0');
    if (FAILED(manager.GetDeviceManufacturer(id, name.data(), &length))) return {};
    name.back() = L'\0';
    return utf8(name.data(), wcsnlen(name.data(), name.size()));
}

ptp::OpenFailure openFailureOf(HRESULT result) {
    switch (outcomeOf(result)) {
    case CommandOutcome::kAccessDenied: return ptp::OpenFailure::kAccessDenied;
    case CommandOutcome::kBusy: return ptp::OpenFailure::kBusy;
    case CommandOutcome::kLost: return ptp::OpenFailure::kGone;
    default: return result == hr::kNotFound ? ptp::OpenFailure::kGone : ptp::OpenFailure::kOther;
    }
}

std::string whyNotOpened(HRESULT result, const std::string& name) {
    const std::string camera = name.empty() ? std::string("the camera") : name;
    switch (openFailureOf(result)) {
    case ptp::OpenFailure::kAccessDenied:
        return "Windows refused access to " + camera + ", " + describe(result) +
               "; Photos or Explorer's import may hold it";
    case ptp::OpenFailure::kBusy: return camera + " is busy, " + describe(result);
    case ptp::OpenFailure::kGone: return camera + " does not answer, " + describe(result);
    default: return camera + " cannot be opened, " + describe(result);
    }
}

struct Listing {
    std::vector<ptp::PtpDeviceEntry> found;
    std::string error;
};

// The cameras among the devices, with the manager's names and each device's own
// texts; every COM object made here is let go here.
Listing listCameras() {
    Listing listing;
    auto& found = listing.found;
    auto& error = listing.error;
    const ComInit com;
    if (!com.ready()) {
        error = "COM cannot start on this thread: " + describe(com.result());
        return listing;
    }
    ComPtr<IPortableDeviceManager> manager;
    HRESULT result = CoCreateInstance(kClsidPortableDeviceManager, nullptr, CLSCTX_INPROC_SERVER,
                                      kIidPortableDeviceManager, manager.outVoid());
    DWORD count = 0;
    if (SUCCEEDED(result)) result = manager->GetDevices(nullptr, &count);
    if (FAILED(result)) {
        error = whyUnlisted(result);
        return listing;
    }
    if (count > kMaxDevices) count = kMaxDevices;
    std::vector<LPWSTR> ids(count, nullptr);
    if (count > 0) result = manager->GetDevices(ids.data(), &count);
    // Each ID is ours to free, also those of a call that failed half-way.
    std::vector<CoTaskMem<WCHAR>> owned(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) *owned[i].out() = ids[i];
    if (FAILED(result)) {
        error = whyUnlisted(result);
        return listing;
    }
    for (DWORD i = 0; i < count && i < ids.size(); ++i) {
        if (!ids[i]) continue;
        ptp::PtpDeviceEntry entry;
        entry.id = utf8(ids[i], wcslen(ids[i]));
        entry.name = friendlyName(*manager.get(), ids[i]);
        ComPtr<IPortableDevice> device;
        const HRESULT opened = openDevice(ids[i], GENERIC_READ, device);
        DeviceTexts texts;
        if (SUCCEEDED(opened) && SUCCEEDED(readDeviceTexts(*device.get(), texts))) {
            device->Close();
            // Phones and players are listed too: a camera says so.
            if (texts.type != device_type::kCamera) continue;
            entry.manufacturer = texts.manufacturer;
            entry.model = texts.model;
        } else {
            // Held by another program, or not answering: kept, so that opening it
            // for the reading says why, rather than that there is no camera.
            if (device) device->Close();
            entry.manufacturer = manufacturerName(*manager.get(), ids[i]);
        }
        if (entry.name.empty()) entry.name = entry.model;
        found.push_back(std::move(entry));
    }
    return listing;
}

class WpdDeviceList final : public ptp::PtpDeviceList {
public:
    void setDeadline(std::chrono::steady_clock::time_point deadline) override { deadline_ = deadline; }

    // The manager's listing and each device's properties may never answer, and no
    // Cancel reaches them: listed on a thread the reading stops waiting for.
    std::vector<ptp::PtpDeviceEntry> cameras(std::string& error) override {
        auto listing = callBefore<ComInit>(deadline_, listCameras);
        if (!listing) {
            error = "Windows' portable devices were still being listed";
            return {};
        }
        error = std::move(listing->error);
        return std::move(listing->found);
    }

    std::unique_ptr<ptp::PtpTransport> open(const ptp::PtpDeviceEntry& entry, std::string& error,
                                            ptp::OpenFailure& why) override {
        auto sender = std::make_unique<WpdSender>();
        bool tooSlow = false;
        const HRESULT result = sender->open(utf16(entry.id), deadline_, tooSlow);
        if (tooSlow) {
            why = ptp::OpenFailure::kTooSlow;
            error = (entry.name.empty() ? std::string("the camera") : entry.name) + " was still being opened";
            return nullptr;
        }
        if (FAILED(result)) {
            why = openFailureOf(result);
            error = whyNotOpened(result, entry.name);
            return nullptr;
        }
        why = ptp::OpenFailure::kNone;
        return std::make_unique<MtpTransport>(std::move(sender));
    }

private:
    std::optional<std::chrono::steady_clock::time_point> deadline_;
};

}  // namespace

std::unique_ptr<ptp::PtpDeviceList> makeWpdDeviceList() { return std::make_unique<WpdDeviceList>(); }

}  // namespace frametick::wpd
