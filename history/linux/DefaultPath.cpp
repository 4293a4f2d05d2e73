// The XDG base directories: $XDG_DATA_HOME, else ~/.local/share, for the history;
// $XDG_CONFIG_HOME, else ~/.config, for the settings. A relative XDG_*_HOME is
// invalid by that standard and ignored.
#include "history/Location.h"

namespace frametick::history {

namespace {

// $VARIABLE, else $HOME/fallback; empty when neither is known.
std::filesystem::path xdgBase(const Environment& environment, std::string_view variable, const std::filesystem::path& fallback) {
    if (const auto set = environment.get(variable); set && std::filesystem::path(*set).is_absolute()) return *set;
    if (const auto home = environment.get("HOME"); home && !home->empty()) return std::filesystem::path(*home) / fallback;
    return {};
}

}  // namespace

std::filesystem::path defaultHistoryPath(const Environment& environment) {
    const auto base = xdgBase(environment, "XDG_DATA_HOME", std::filesystem::path(".local") / "share");
    return base.empty() ? base : base / "frametick" / "history.sqlite";
}

std::filesystem::path settingsFilePath(const Environment& environment) {
    const auto base = xdgBase(environment, "XDG_CONFIG_HOME", ".config");
    return base.empty() ? base : base / "frametick" / "frametick.conf";
}

}  // namespace frametick::history
