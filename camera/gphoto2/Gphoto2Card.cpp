#include "Gphoto2Card.h"

#include <dlfcn.h>

#include "Gphoto2Owners.h"
#include "LoadedGphoto2.h"
#include "UsbDevice.h"

namespace frametick::gphoto2 {

Gphoto2Card::Gphoto2Card(Camera* camera, GPContext* context, std::string port, Quietly quietly)
    : camera_(camera), context_(context), port_(std::move(port)), quietly_(std::move(quietly)),
      driver_(driverCalls(camera)) {}

// The driver libgphoto2 loaded for this camera is the module its calls live in; its
// own calls are looked up there (never in a module of that name elsewhere).
Gphoto2Card::DriverCalls Gphoto2Card::driverCalls(Camera* camera) {
    DriverCalls calls;
    if (!camera || !camera->functions || !camera->functions->exit) return calls;
    Dl_info where{};
    // A function pointer as an address to look up: dladdr's only way in.
    if (!::dladdr(reinterpret_cast<void*>(camera->functions->exit), &where) || !where.dli_fname) return calls;
    void* module = ::dlopen(where.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    if (!module) return calls;
    calls.module = std::shared_ptr<void>(module, [](void* m) { ::dlclose(m); });
    calls.listFiles = reinterpret_cast<frametick_ptp2_list_files_func>(::dlsym(module, FRAMETICK_PTP2_LIST_FILES));
    calls.freeFiles = reinterpret_cast<frametick_ptp2_free_files_func>(::dlsym(module, FRAMETICK_PTP2_FREE_FILES));
    if (!calls.listFiles || !calls.freeFiles) return {};
    calls.foldersLoop =
        reinterpret_cast<frametick_ptp2_folders_loop_func>(::dlsym(module, FRAMETICK_PTP2_FOLDERS_LOOP));
    return calls;
}

// A storage that cannot be looked through is not called a loop: the note says what
// was found instead (no card, an empty one).
bool Gphoto2Card::foldersLoop(const std::string& storage) {
    if (!driver_.foldersLoop) return false;
    int loops = 0;
    const int r = quietly_([&] { return driver_.foldersLoop(camera_, storage.c_str(), &loops, context_); });
    return r >= GP_OK && loops != 0;
}

bool Gphoto2Card::failed(int result) {
    if (result >= GP_OK) return false;
    // Frametick's ptp2 driver refuses a partial read longer than asked as corrupted
    // data, and ends a wait as a timeout once the context's cancel hook says the
    // reading's deadline passed.
    switch (result) {
    case GP_ERROR_CANCEL:
    case GP_ERROR_TIMEOUT:
        lastFailure_ = CardFailure::kTooSlow;
        break;
    case GP_ERROR_CORRUPTED_DATA:
        lastFailure_ = CardFailure::kTooMuch;
        break;
    case GP_ERROR_NOT_SUPPORTED:
        lastFailure_ = CardFailure::kRefused;
        break;
    default:
        // libusb reports a device gone as a failed transfer like any other; the device
        // node, which the kernel takes away with the device, tells them apart.
        lastFailure_ = usbDeviceUnplugged(port_) ? CardFailure::kUnplugged : CardFailure::kNoAnswer;
    }
    const char* text = gp_result_as_string(result);
    lastError_ = text ? text : "error " + std::to_string(result);
    return true;
}

// An empty folder gives an empty vector; nullopt means that the listing failed. A single name that
// cannot be fetched is left out without failing the rest.
std::optional<std::vector<std::string>> Gphoto2Card::list(const std::string& folder, bool wantFolders) {
    CameraList* raw = nullptr;
    if (failed(gp_list_new(&raw))) return std::nullopt;
    CameraListPtr names(raw);
    const int r = quietly_([&] {
        return wantFolders ? gp_camera_folder_list_folders(camera_, folder.c_str(), names.get(), context_)
                           : gp_camera_folder_list_files(camera_, folder.c_str(), names.get(), context_);
    });
    if (failed(r)) return std::nullopt;
    std::vector<std::string> out;
    const int count = gp_list_count(names.get());
    for (int i = 0; i < count; ++i) {
        const char* name = nullptr;
        if (gp_list_get_name(names.get(), i, &name) >= GP_OK && name) out.emplace_back(name);
    }
    return out;
}

std::optional<std::vector<std::string>> Gphoto2Card::folders(const std::string& folder) { return list(folder, true); }
std::optional<std::vector<std::string>> Gphoto2Card::files(const std::string& folder) {
    return driver_.listFiles ? listThroughDriver(folder) : list(folder, false);
}

std::optional<std::vector<std::string>> Gphoto2Card::listThroughDriver(const std::string& folder) {
    frametick_ptp2_file* raw = nullptr;
    unsigned int count = 0;
    const int r = quietly_([&] { return driver_.listFiles(camera_, folder.c_str(), &raw, &count, context_); });
    // Owned before the result is checked, so an array handed over with a failure is freed too. The
    // deleter sees the count as the driver set it.
    const std::unique_ptr<frametick_ptp2_file, std::function<void(frametick_ptp2_file*)>> files(
        raw, [&](frametick_ptp2_file* f) { driver_.freeFiles(f, count); });
    // Forgotten before the check, so a failed listing leaves no details of an earlier folder
    // behind. The folder's name is set again only once the map is full.
    listedFolder_.clear();
    listed_.clear();
    if (failed(r)) return std::nullopt;
    std::vector<std::string> names;
    names.reserve(count);
    for (unsigned int i = 0; i < count; ++i) {
        const frametick_ptp2_file& f = raw[i];
        if (!f.name) continue;
        // The first of a name stands, as in libgphoto2's own listing.
        if (listed_.emplace(f.name, CardFileInfo{f.size, f.mtime}).second) names.emplace_back(f.name);
    }
    listedFolder_ = folder;
    return names;
}

std::optional<CardFileInfo> Gphoto2Card::fileInfo(const std::string& folder, const std::string& name) {
    // After a failed listing the remembered folder is "", which could match an empty argument, but
    // the map is then empty too and the camera is asked.
    if (folder == listedFolder_) {
        if (const auto it = listed_.find(name); it != listed_.end()) return it->second;
    }
    CameraFileInfo info{};
    if (failed(quietly_([&] { return gp_camera_file_get_info(camera_, folder.c_str(), name.c_str(), &info, context_); })))
        return std::nullopt;
    CardFileInfo out;
    // The field bits tell which members the driver filled in; a detail without its bit keeps
    // CardFileInfo's default.
    if (info.file.fields & GP_FILE_INFO_SIZE) out.size = info.file.size;
    if (info.file.fields & GP_FILE_INFO_MTIME) out.captured = static_cast<std::int64_t>(info.file.mtime);
    return out;
}

std::optional<std::size_t> Gphoto2Card::read(const std::string& folder, const std::string& name, std::uint64_t offset,
                                             std::uint8_t* buffer, std::size_t size) {
    // Goes in as the room in the buffer and comes back as the bytes received: asked for 4096, an
    // answer of 1000 is returned as 1000.
    uint64_t got = size;
    const int r = quietly_([&] {
        return gp_camera_file_read(camera_, folder.c_str(), name.c_str(), GP_FILE_TYPE_NORMAL, offset,
                                   reinterpret_cast<char*>(buffer), &got, context_);
    });
    if (failed(r)) return std::nullopt;
    // libgphoto2 copies what the camera sent; more than was asked would be a fault.
    if (got > size) {
        lastError_ = "the camera sent more than was asked";
        lastFailure_ = CardFailure::kTooMuch;
        return std::nullopt;
    }
    return static_cast<std::size_t>(got);
}

}  // namespace frametick::gphoto2
