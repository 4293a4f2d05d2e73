#include "Gphoto2Card.h"

#include <gphoto2/gphoto2-result.h>

#include "Gphoto2Owners.h"

namespace frametick::gphoto2 {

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
        lastFailure_ = CardFailure::kNoAnswer;
    }
    const char* text = gp_result_as_string(result);
    lastError_ = text ? text : "error " + std::to_string(result);
    return true;
}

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
std::optional<std::vector<std::string>> Gphoto2Card::files(const std::string& folder) { return list(folder, false); }

std::optional<CardFileInfo> Gphoto2Card::fileInfo(const std::string& folder, const std::string& name) {
    CameraFileInfo info{};
    if (failed(quietly_([&] { return gp_camera_file_get_info(camera_, folder.c_str(), name.c_str(), &info, context_); })))
        return std::nullopt;
    CardFileInfo out;
    if (info.file.fields & GP_FILE_INFO_SIZE) out.size = info.file.size;
    if (info.file.fields & GP_FILE_INFO_MTIME) out.captured = static_cast<std::int64_t>(info.file.mtime);
    return out;
}

std::optional<std::size_t> Gphoto2Card::read(const std::string& folder, const std::string& name, std::uint64_t offset,
                                             std::uint8_t* buffer, std::size_t size) {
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
