#include "CliOptions.h"

#include <algorithm>
#include <stdexcept>

#include "app/BackendChoice.h"

namespace frametick::app {
namespace {

using enum CliOption;

constexpr std::string_view kNotCamera = "--photo reads photos, not a camera: leave out --virtual-camera, --port and --trace";
constexpr std::string_view kOrderOfHistory = "--sort and --due order and choose what --history shows: add --history";

const std::vector<CliOptionRow>& rows() {
    static const std::vector<CliOptionRow> table{
        {VirtualCamera, "--virtual-camera", {}},
        {Port, "--port", {}},
        {Timeout, "--timeout", {}},
        {Photo, "--photo",
         {{"--photo PATH...", "read the shutter count from photos instead of a camera: each PATH\n"
                              "is a photo or a folder, read with its subfolders in sorted order\n"
                              "(Nikon, Pentax, Ricoh GR, Sony and Canon bodies; Fujifilm's\n"
                              "image counter as an image count); on a terminal, standard\n"
                              "error shows the files read and the files per second meanwhile"}},
         false, {VirtualCamera, Port, Trace}, kNotCamera},
        {EndOfOptions, "--", {{"--", "end the options: every argument after it is a path"}}},
        {Path, "", {}},
        {History, "--history",
         {{"--history [SERIAL|MODEL]", "print each recorded body: latest count, first and last reading,\n"
                                       "shots a month, wear and the date it reaches its rated life at that\n"
                                       "pace; with a body named, its readings, oldest first"}},
         true, {Photo, Path, VirtualCamera, Port, Trace},
         "--history shows the recorded readings: leave out --photo, --virtual-camera, --port and --trace"},
        {Sort, "--sort",
         {{"--sort=wear|end|last-read", "with --history: the most worn first, the soonest end of rated\n"
                                        "life first, or the body read longest ago first"}},
         true, {}, {}, History, kOrderOfHistory},
        {Due, "--due",
         {{"--due=DAYS", "with --history: only the bodies whose rated life ends within DAYS\n"
                         "days at their pace (or has ended)"}},
         true, {}, {}, History, kOrderOfHistory},
        {Report, "--report",
         {{"--report FILE.html", "after a reading, --photo or --history SERIAL: write a page per body\n"
                                 "(several bodies: FILE-SERIAL.html) to keep or share; with --history\n"
                                 "and no body named, one page on every body, the most worn first"}},
         true},
        {HistoryImport, "--history-import",
         {{"--history-import FILE.sqlite", "send the readings of another history file (a desk's own) to\n"
                                           "this history, each once; says how many were new"}},
         true, {History, Photo, Path, VirtualCamera, Port, Trace, Report},
         "--history-import FILE takes no other option but --no-history"},
        {NoHistory, "--no-history",
         {{"--no-history", "record nothing (as FRAMETICK_HISTORY=off); readings with a count are\n"
                           "otherwise kept in $XDG_DATA_HOME/frametick/history.sqlite (Windows:\n"
                           "%LOCALAPPDATA%\\Frametick\\history.sqlite), or where FRAMETICK_HISTORY, else\n"
                           "\"history = ...\" in $XDG_CONFIG_HOME/frametick/frametick.conf (Windows:\n"
                           "%APPDATA%\\Frametick\\frametick.conf), names:\n"
                           "a file, or a PostgreSQL server shared by several desks\n"
                           "(postgresql://HOST/DB or \"host=HOST dbname=DB\"; the server's certificate\n"
                           "is checked (sslmode=verify-full, the CA in ~/.postgresql/root.crt or\n"
                           "sslrootcert=) unless the string says otherwise; clear text to a host\n"
                           "that is not this machine only with FRAMETICK_HISTORY_CLEARTEXT=yes;\n"
                           "passwords only through ~/.pgpass (Windows:\n"
                           "%APPDATA%\\postgresql\\pgpass.conf), pg_service.conf or PGPASSWORD;\n"
                           "a reading the server did not take waits on this desk to be sent)\n"
                           "(--history exits 0 when a body was shown, 1 when none is recorded;\n"
                           "a report that cannot be written makes the exit status 1)"}},
         true},
        {ListCameras, "--list-cameras",
         {{"--list-cameras", "list the cameras found, one a line: the port that picks it (\"-\": read\n"
                             "without --port), its name and the SDK that found it, tab-separated"}},
         false, {Photo, Path, VirtualCamera, Port, Trace, Json, History, HistoryImport},
         "--list-cameras takes no other option"},
        {Json, "--json",
         {{"--json", "print the reading as one JSON object (with --photo: one per photo, one per line)"}}},
        {Trace, "--trace", {{"--trace", "write every camera SDK call to standard error"}}},
        {Help, "--help", {{"--help", "show this help and exit"}}},
        {Version, "--version", {{"--version", "show the version and exit"}}},
    };
    return table;
}

}  // namespace

std::span<const CliOptionRow> cliOptionRows() { return rows(); }

const CliOptionRow& cliOptionRow(CliOption option) {
    for (const auto& row : rows())
        if (row.option == option) return row;
    throw std::logic_error("an option without its row in the table");
}

std::optional<CliOption> cliOptionOf(std::string_view arg) {
    if (!arg.starts_with('-')) return Path;
    for (const auto& row : rows()) {
        if (row.name.empty() || !arg.starts_with(row.name)) continue;
        if (arg.size() == row.name.size() || (row.name != "--" && arg[row.name.size()] == '=')) return row.option;
    }
    return std::nullopt;
}

std::string cliOptionsHelp(bool withHistory) {
    std::vector<OptionRow> shown;
    for (const auto& row : rows()) {
        if (row.historyOnly && !withHistory) continue;
        if (row.help.empty()) {
            for (const auto& backend : backendOptionRows())
                if (optionName(backend.usage) == row.name) shown.push_back(backend);
        }
        shown.insert(shown.end(), row.help.begin(), row.help.end());
    }
    return helpText(shown);
}

std::optional<std::string> cliConflict(CliOption option, const GivenOptions& given) {
    if (!given[static_cast<std::size_t>(option)]) return std::nullopt;
    const auto& row = cliOptionRow(option);
    const bool excluded = std::any_of(row.excludes.begin(), row.excludes.end(),
                                      [&](CliOption other) { return given[static_cast<std::size_t>(other)]; });
    if (excluded) return std::string(row.excluded);
    if (row.needs && !given[static_cast<std::size_t>(*row.needs)]) return std::string(row.needed);
    return std::nullopt;
}

}  // namespace frametick::app
