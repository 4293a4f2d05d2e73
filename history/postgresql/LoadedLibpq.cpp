// libpq loaded when the first server history connects (see LoadedLibpq.h).

#define FRAMETICK_LIBPQ_LOADER
#include "LoadedLibpq.h"

#include <dlfcn.h>

#include <string>

#include "Pq.h"

namespace frametick::history::pq {
namespace {

// The soname the package's libpq5 dependency provides, the one the build compiled against.
constexpr const char* kLibpq = "libpq.so.5";

LoadedLibpq load() {
    // Kept loaded for the rest of the process: libpq and OpenSSL register exit
    // handlers of their own, which must find them there.
    void* library = dlopen(kLibpq, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        throw Error({}, std::string("libpq (") + kLibpq + ") could not be loaded: " + (why ? why : "no reason given") +
                            "; install libpq5 for a shared history");
    }
    LoadedLibpq loaded;
    std::string missing;
#define FRAMETICK_LIBPQ_RESOLVE(name)                                                        \
    loaded.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));                \
    if (!loaded.name) missing += std::string(missing.empty() ? "" : ", ") + #name;
    FRAMETICK_LIBPQ_FUNCTIONS(FRAMETICK_LIBPQ_RESOLVE)
#undef FRAMETICK_LIBPQ_RESOLVE
    if (!missing.empty()) throw Error({}, std::string(kLibpq) + " lacks " + missing);
    return loaded;
}

}  // namespace

const LoadedLibpq& libpq() {
    static const LoadedLibpq loaded = load();
    return loaded;
}

}  // namespace frametick::history::pq
