// libgphoto2 loaded when a reading first asks for a camera (see LoadedGphoto2.h).

#define FRAMETICK_GPHOTO2_LOADER
#include "LoadedGphoto2.h"

#include <dlfcn.h>

namespace frametick::gphoto2 {
namespace {

// The soname the package's libgphoto2-6 dependency provides, the one the build compiled against.
constexpr const char* kLibgphoto2 = "libgphoto2.so.6";

LoadedGphoto2 load() {
    LoadedGphoto2 loaded;
    // Kept loaded for the rest of the process, and in the global scope, as a library
    // the program names is: the drivers libgphoto2 loads find it there.
    void* library = dlopen(kLibgphoto2, RTLD_LAZY | RTLD_GLOBAL);
    if (!library) {
        const char* why = dlerror();
        loaded.error = std::string("libgphoto2 (") + kLibgphoto2 + ") could not be loaded: " +
                       (why ? why : "no reason given") + "; install libgphoto2-6 to read a camera";
        return loaded;
    }
    std::string missing;
#define FRAMETICK_GPHOTO2_RESOLVE(name)                                                  \
    loaded.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));            \
    if (!loaded.name) missing += std::string(missing.empty() ? "" : ", ") + #name;
    FRAMETICK_GPHOTO2_FUNCTIONS(FRAMETICK_GPHOTO2_RESOLVE)
#undef FRAMETICK_GPHOTO2_RESOLVE
    if (!missing.empty()) return LoadedGphoto2{.error = std::string(kLibgphoto2) + " lacks " + missing};
    return loaded;
}

}  // namespace

const LoadedGphoto2& libgphoto2() {
    static const LoadedGphoto2 loaded = load();
    return loaded;
}

}  // namespace frametick::gphoto2
