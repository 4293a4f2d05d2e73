// readPhoto and readPhotoData for the Linux programs: photo-reader.so loaded at the
// first photo (see ReaderModule.h). The module is looked for only where this build
// put it or installed it beside the program, never along a path the environment or
// the working folder names.

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "photo/PhotoReading.h"
#include "photo/module/ReaderModule.h"

namespace frametick::photo {
namespace {

// A program run from its build tree loads the module built there; an installed one,
// the one installed with it.
std::string modulePath() {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || program.string().starts_with(FRAMETICK_BUILD_DIR "/")) return FRAMETICK_PHOTO_MODULE_BUILD_PATH;
    return (program.parent_path() / FRAMETICK_PHOTO_MODULE_RELATIVE_PATH).lexically_normal().string();
}

struct LoadedModule {
    const ReaderModuleEntry* entry = nullptr;
    std::string why;  // without an entry: why, as the note of every photo
};

LoadedModule load() {
    const std::string path = modulePath();
    const std::string cannot = "The photo reader (" + path + ") could not be loaded: ";
    const std::string reinstall = "; reinstall Frametick.";
    // Kept loaded for the rest of the process: libexiv2's own state lives in it until
    // the end. Bound lazily, as the libraries the program names are.
    void* module = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!module) {
        const char* why = dlerror();
        return {nullptr, cannot + (why ? why : "no reason given") + reinstall};
    }
    const auto function = reinterpret_cast<ReaderModuleEntryFunction>(dlsym(module, kReaderModuleSymbol));
    const ReaderModuleEntry* entry = function ? function() : nullptr;
    if (!entry) return {nullptr, cannot + "it lacks " + kReaderModuleSymbol + reinstall};
    if (entry->version != kReaderModuleVersion)
        return {nullptr, cannot + "it is of version " + std::to_string(entry->version) + ", this program reads version " +
                             std::to_string(kReaderModuleVersion) + reinstall};
    return {entry, {}};
}

const LoadedModule& loaded() {
    static const LoadedModule module = load();
    return module;
}

PhotoReading unread(const std::string& name, const std::string& why) {
    PhotoReading reading;
    reading.file = name;
    reading.note = why;
    return reading;
}

}  // namespace

PhotoReading readPhoto(const std::string& path) {
    const LoadedModule& module = loaded();
    return module.entry ? module.entry->readPhoto(path) : unread(path, module.why);
}

PhotoReading readPhotoData(const std::uint8_t* data, std::size_t size, const std::string& name) {
    const LoadedModule& module = loaded();
    return module.entry ? module.entry->readPhotoData(data, size, name) : unread(name, module.why);
}

}  // namespace frametick::photo
