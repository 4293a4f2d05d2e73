// %LOCALAPPDATA%: the user's data that does not roam with the profile.
#include "history/Location.h"
#include "history/Utf8Path.h"

namespace frametick::history {

std::filesystem::path defaultHistoryPath(const Environment& environment) {
    const auto local = environment.get("LOCALAPPDATA");
    if (!local || local->empty()) return {};
    return utf8Path(*local) / "Frametick" / "history.sqlite";
}

}  // namespace frametick::history
