#pragma once
// Where the history lives: FRAMETICK_HISTORY=PATH, a PostgreSQL connection string,
// or "off"; else "history = ..." in the settings file (linux/:
// $XDG_CONFIG_HOME/frametick/frametick.conf; windows/: %APPDATA%\Frametick\frametick.conf);
// else the platform's place for a user's data (linux/: $XDG_DATA_HOME or
// ~/.local/share; windows/: %LOCALAPPDATA%).

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace frametick::history {

inline constexpr std::string_view kHistoryVariable = "FRAMETICK_HISTORY";
inline constexpr std::string_view kHistoryOff = "off";

// The environment, read through this so that tests can give their own.
class Environment {
public:
    virtual ~Environment() = default;
    // nullopt when the variable is not set.
    virtual std::optional<std::string> get(std::string_view name) const = 0;
};

// The process's own environment, as UTF-8 (linux/ and windows/).
class ProcessEnvironment final : public Environment {
public:
    std::optional<std::string> get(std::string_view name) const override;
};

// A fixed set of variables, for tests.
class FixedEnvironment final : public Environment {
public:
    explicit FixedEnvironment(std::map<std::string, std::string, std::less<>> variables) : variables_(std::move(variables)) {}
    std::optional<std::string> get(std::string_view name) const override;

private:
    std::map<std::string, std::string, std::less<>> variables_;
};

struct Place {
    bool off = false;        // --no-history or FRAMETICK_HISTORY=off
    bool explicitly = false;  // named by FRAMETICK_HISTORY, not the platform's default
    std::filesystem::path path;  // empty when off, on a server, or when no home is known
    // A libpq connection string ("postgresql://...", "host=... dbname=..."): the
    // history is on a PostgreSQL server.
    std::string server;
    std::string error;       // why there is neither (no home folder known, a bad settings file)
};

// `noHistory`: --no-history was given. Wins over FRAMETICK_HISTORY, which wins over
// the settings file.
Place historyPlace(const Environment& environment, bool noHistory);

// Whether a history's name is a PostgreSQL connection string rather than a file:
// a postgresql:// or postgres:// address, or libpq's "keyword=value ..." form.
bool isServerName(std::string_view name);

// The platform's default; empty when the environment names no home for it.
std::filesystem::path defaultHistoryPath(const Environment& environment);
// The platform's settings file; empty when the environment names no home for it.
std::filesystem::path settingsFilePath(const Environment& environment);

// The value of "history = ..." in a settings file's text; nullopt when it has none.
// Lines starting with '#' or ';' are comments; the last "history" line counts.
std::optional<std::string> historySetting(std::string_view text);

}  // namespace frametick::history
