// The XDG base directories: $XDG_DATA_HOME, else ~/.local/share. A relative
// XDG_DATA_HOME is invalid by that standard and ignored.
#include "history/Location.h"

namespace frametick::history {

std::filesystem::path defaultHistoryPath(const Environment& environment) {
    std::filesystem::path base;
    if (const auto data = environment.get("XDG_DATA_HOME"); data && std::filesystem::path(*data).is_absolute())
        base = *data;
    else if (const auto home = environment.get("HOME"); home && !home->empty())
        base = std::filesystem::path(*home) / ".local" / "share";
    else
        return {};
    return base / "frametick" / "history.sqlite";
}

}  // namespace frametick::history
