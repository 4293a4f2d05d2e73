#include "Location.h"

#include "Utf8Path.h"

namespace frametick::history {
#ifndef _WIN32
namespace {

// "Z:\home\...": a Windows program's path. Anywhere else it is a relative name, and the
// history would be a file of that odd name in whatever folder the program started in.
bool windowsDrivePath(std::string_view path) {
    const bool letter = !path.empty() && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    return letter && path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

}  // namespace
#endif

std::optional<std::string> FixedEnvironment::get(std::string_view name) const {
    const auto found = variables_.find(name);
    if (found == variables_.end()) return std::nullopt;
    return found->second;
}

Place historyPlace(const Environment& environment, bool noHistory) {
    Place place;
    const auto named = environment.get(kHistoryVariable);
    if (noHistory || (named && *named == kHistoryOff)) {
        place.off = true;
        return place;
    }
    if (named && !named->empty()) {
        place.explicitly = true;
#ifndef _WIN32
        if (windowsDrivePath(*named)) {
            place.error = std::string(kHistoryVariable) + " names a Windows path (" + *named +
                          "), which this system would take for a file in the current folder";
            return place;
        }
#endif
        place.path = utf8Path(*named);
        return place;
    }
    place.path = defaultHistoryPath(environment);
    if (place.path.empty())
        place.error = "no home folder is known to keep the history in; set " + std::string(kHistoryVariable) + "=PATH";
    return place;
}

}  // namespace frametick::history
