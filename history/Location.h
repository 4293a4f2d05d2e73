#pragma once
// Where the history file lives: FRAMETICK_HISTORY=PATH, or "off"; else the
// platform's place for a user's data (linux/: $XDG_DATA_HOME or ~/.local/share;
// windows/: %LOCALAPPDATA%).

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
    std::filesystem::path path;  // empty when off, or when no home is known
    std::string error;       // why there is no path (no home folder known)
};

// `noHistory`: --no-history was given.
Place historyPlace(const Environment& environment, bool noHistory);

// The platform's default; empty when the environment names no home for it.
std::filesystem::path defaultHistoryPath(const Environment& environment);

}  // namespace frametick::history
