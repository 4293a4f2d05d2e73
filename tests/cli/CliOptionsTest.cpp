// frametick-cli's options held to their one table (app/cli/CliOptions.cpp): --help
// shows every row, the man page and docs/command-line.md document every option the
// table declares and no other, and each conflict the table declares is what the
// program says, with the usage error's exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "app/BackendChoice.h"
#include "app/cli/CliOptions.h"

using namespace frametick;
using app::CliOption;

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool built(const app::CliOptionRow& row) {
#ifdef FRAMETICK_CLI_HAS_HISTORY
    return !row.name.empty();
#else
    return !row.name.empty() && !row.historyOnly;
#endif
}

// Every option the table declares (the paths are none).
std::set<std::string> declared() {
    std::set<std::string> names;
    for (const auto& row : app::cliOptionRows())
        if (!row.name.empty()) names.emplace(row.name);
    return names;
}

// The options the man page gives a paragraph: the first option of each tag after .TP,
// its troff escapes and fonts taken off.
std::set<std::string> manPageOptions() {
    std::istringstream page(slurp(FRAMETICK_CLI_MAN_PAGE));
    static const std::regex fonts(R"(\\f[BIR])");
    static const std::regex option(R"(^(?:\.BI? )?(--[a-z-]*))");
    std::set<std::string> names;
    bool tag = false;
    for (std::string line; std::getline(page, line);) {
        if (tag) {
            std::string plain = std::regex_replace(line, fonts, "");
            for (std::size_t at; (at = plain.find("\\-")) != std::string::npos;) plain.replace(at, 2, "-");
            if (std::smatch m; std::regex_search(plain, m, option)) names.insert(m[1]);
        }
        tag = line == ".TP";
    }
    return names;
}

// The options docs/command-line.md's table gives a row: "| `--name...".
std::set<std::string> docOptions() {
    std::istringstream page(slurp(FRAMETICK_CLI_DOC));
    static const std::regex row(R"(^\| `(--[a-z-]*))");
    std::set<std::string> names;
    for (std::string line; std::getline(page, line);)
        if (std::smatch m; std::regex_search(line, m, row)) names.insert(m[1]);
    return names;
}

}  // namespace

TEST(OptionTable, HelpShowsEveryRowInItsColumns) {
    const auto help = test::runCli({"--help"});
    ASSERT_EQ(help.exitCode, 0) << help.err;
    for (const auto& row : app::cliOptionRows()) {
        if (!built(row)) continue;
        std::vector<app::OptionRow> shown = row.help;
        for (const auto& backend : app::backendOptionRows())
            if (row.help.empty() && app::optionName(backend.usage) == row.name) shown.push_back(backend);
        ASSERT_FALSE(shown.empty()) << row.name << " has no help";
        for (const auto& usage : shown) {
            // "  USAGE", then its help's first line on the same line, from the help's column
            // (two spaces after a usage too long for it).
            const std::string start = "\n  " + std::string(usage.usage);
            const auto at = help.out.find(start + "  ");
            ASSERT_NE(at, std::string::npos) << usage.usage;
            const auto text = help.out.find_first_not_of(' ', at + start.size());
            const auto column = text - (at + 1);
            EXPECT_EQ(column, std::max<std::size_t>(app::kHelpColumn, start.size() + 1)) << usage.usage;
            const auto first = std::string(usage.help.substr(0, usage.help.find('\n')));
            EXPECT_EQ(help.out.compare(text, first.size() + 1, first + '\n'), 0) << usage.usage;
        }
    }
}

TEST(OptionTable, TheManPageDocumentsEveryOptionAndNoOther) { EXPECT_EQ(manPageOptions(), declared()); }

TEST(OptionTable, TheCommandLinePageDocumentsEveryOptionAndNoOther) { EXPECT_EQ(docOptions(), declared()); }

// Each option the table says a command excludes, given with it, gets the table's words
// and exit status 2; an option given without the one it needs, likewise.
TEST(OptionTable, ConflictsAreTheTables) {
    // Arguments that give each option, valid on their own.
    const std::map<CliOption, std::vector<std::string>> given{
        {CliOption::VirtualCamera, {"--virtual-camera"}},
        {CliOption::Port, {"--port=usb:001,002"}},
        {CliOption::Trace, {"--trace"}},
        {CliOption::Json, {"--json"}},
        {CliOption::Photo, {"--photo", "photo.jpg"}},
        {CliOption::Path, {"photo.jpg"}},
        {CliOption::History, {"--history"}},
        {CliOption::Report, {"--report", "page.html"}},
        {CliOption::HistoryImport, {"--history-import", "desk.sqlite"}},
        {CliOption::ListCameras, {"--list-cameras"}},
        {CliOption::Sort, {"--sort=wear"}},
        {CliOption::Due, {"--due=90"}},
    };
    int checked = 0;
    for (const auto& row : app::cliOptionRows()) {
        if (!built(row)) continue;
        std::vector<std::vector<std::string>> cases;
        for (const auto other : row.excludes) {
            if (!built(app::cliOptionRow(other)) && other != CliOption::Path) continue;
            // The other option first, so that an optional value (--history's body) is not taken from it.
            auto args = given.at(other);
            const auto& own = given.at(row.option);
            args.insert(args.end(), own.begin(), own.end());
            cases.push_back(args);
        }
        if (row.needs) cases.push_back(given.at(row.option));
        const std::string_view want = row.needs ? row.needed : row.excluded;
        for (const auto& args : cases) {
            std::string command;
            for (const auto& a : args) command += a + ' ';
            const auto run = test::runCli(args);
            EXPECT_EQ(run.exitCode, 2) << command;
            EXPECT_NE(run.err.find(std::string(want)), std::string::npos) << command << ": " << run.err;
            ++checked;
        }
    }
    EXPECT_GT(checked, 20);
}
