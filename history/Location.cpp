#include "Location.h"

#include <fstream>
#include <sstream>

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

namespace {

constexpr std::string_view kSpaces = " \t\r";

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(kSpaces);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kSpaces) - first + 1);
}

bool keywordCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

// The settings file's history, or nullopt; `error` says why a file that is there
// could not be read.
std::optional<std::string> settingsHistory(const Environment& environment, std::string& error) {
    const auto file = settingsFilePath(environment);
    std::error_code code;
    if (file.empty() || !std::filesystem::is_regular_file(file, code)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) {
        error = "the settings file \"" + utf8Name(file) + "\" cannot be read";
        return std::nullopt;
    }
    return historySetting(text.str());
}

}  // namespace

bool isServerName(std::string_view name) {
    name = trimmed(name);
    if (name.starts_with("postgresql://") || name.starts_with("postgres://")) return true;
    // libpq's keyword=value form: a keyword of letters and '_' first, then '='.
    std::size_t at = 0;
    while (at < name.size() && keywordCharacter(name[at])) ++at;
    if (at == 0) return false;
    while (at < name.size() && (name[at] == ' ' || name[at] == '\t')) ++at;
    return at < name.size() && name[at] == '=';
}

std::optional<std::string> historySetting(std::string_view text) {
    std::optional<std::string> found;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        const auto equals = line.find('=');
        if (equals == std::string_view::npos || trimmed(line.substr(0, equals)) != "history") continue;
        std::string_view value = trimmed(line.substr(equals + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        found = std::string(value);
    }
    return found;
}

std::optional<std::string> FixedEnvironment::get(std::string_view name) const {
    const auto found = variables_.find(name);
    if (found == variables_.end()) return std::nullopt;
    return found->second;
}

Place historyPlace(const Environment& environment, bool noHistory) {
    Place place;
    if (noHistory) {
        place.off = true;
        return place;
    }
    // The variable first, then the settings file; an empty value names nothing.
    std::string named = environment.get(kHistoryVariable).value_or("");
    if (!named.empty()) {
        place.explicitly = true;
    } else {
        named = settingsHistory(environment, place.error).value_or("");
        if (!place.error.empty()) return place;
    }
    if (named == kHistoryOff) {
        place = Place{};
        place.off = true;
        return place;
    }
    if (isServerName(named)) {
        place.server = std::string(trimmed(named));
        return place;
    }
    if (!named.empty()) {
#ifndef _WIN32
        if (windowsDrivePath(named)) {
            place.error = std::string(kHistoryVariable) + " names a Windows path (" + named +
                          "), which this system would take for a file in the current folder";
            return place;
        }
#endif
        place.path = utf8Path(named);
        return place;
    }
    place.path = defaultHistoryPath(environment);
    if (place.path.empty())
        place.error = "no home folder is known to keep the history in; set " + std::string(kHistoryVariable) + "=PATH";
    return place;
}

}  // namespace frametick::history
