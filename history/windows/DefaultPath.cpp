// %LOCALAPPDATA%: the user's data that does not roam with the profile; %APPDATA%:
// the settings, which do.
#include "history/Location.h"
#include "history/Utf8Path.h"

namespace frametick::history {

std::filesystem::path defaultHistoryPath(const Environment& environment) {
    const auto local = environment.get("LOCALAPPDATA");
    if (!local || local->empty()) return {};
    return utf8Path(*local) / "Frametick" / "history.sqlite";
}

std::filesystem::path settingsFilePath(const Environment& environment) {
    const auto roaming = environment.get("APPDATA");
    if (!roaming || roaming->empty()) return {};
    return utf8Path(*roaming) / "Frametick" / "frametick.conf";
}

}  // namespace frametick::history
