#include "Location.h"

#include "Utf8Path.h"

namespace frametick::history {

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
        place.path = utf8Path(*named);
        return place;
    }
    place.path = defaultHistoryPath(environment);
    if (place.path.empty())
        place.error = "no home folder is known to keep the history in; set " + std::string(kHistoryVariable) + "=PATH";
    return place;
}

}  // namespace frametick::history
