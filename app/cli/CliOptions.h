#pragma once
// frametick-cli's options, declared once in one table: each option, its argument and
// help as --help shows them, the options it cannot go with (and what is said when it
// is given with one), the option it needs. The man page and docs/command-line.md
// are held to the table by a test.

#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/OptionRows.h"

namespace frametick::app {

enum class CliOption : std::uint8_t {
    VirtualCamera,
    Port,
    Timeout,
    Photo,
    EndOfOptions,  // "--"
    Path,          // an argument that is no option: a photo or folder for --photo
    History,
    Sort,
    Due,
    Report,
    HistoryImport,
    NoHistory,
    ListCameras,
    Json,
    Trace,
    Help,
    Version,
};
inline constexpr std::size_t kCliOptionCount = static_cast<std::size_t>(CliOption::Version) + 1;
using GivenOptions = std::bitset<kCliOptionCount>;

struct CliOptionRow {
    CliOption option;
    // The option's name, "--report"; empty for the paths.
    std::string_view name;
    // Its usage and help as --help shows them; none of its own for the backend's options,
    // whose rows come from app/BackendChoice (the window shares them), nor for the paths.
    std::vector<OptionRow> help = {};
    bool historyOnly = false;  // only in a build with the history
    // The options it cannot go with, and what is said when it is given with one.
    std::vector<CliOption> excludes = {};
    std::string_view excluded = {};
    // The option it only goes with, and what is said when that is missing.
    std::optional<CliOption> needs = std::nullopt;
    std::string_view needed = {};
};

// Every option in --help's order.
std::span<const CliOptionRow> cliOptionRows();
const CliOptionRow& cliOptionRow(CliOption option);

// The option `arg` is: an option by its name (alone or with "=VALUE"); a path for
// what does not start with '-'; nullopt for an unknown option.
std::optional<CliOption> cliOptionOf(std::string_view arg);

// The options' lines of --help, from the table.
std::string cliOptionsHelp(bool withHistory);

// What is said when `option`, given, goes with an option it excludes, or lacks the
// one it needs; nullopt when it does neither, or was not given.
std::optional<std::string> cliConflict(CliOption option, const GivenOptions& given);

}  // namespace frametick::app
