// Where the history lives, from the environment and --no-history: the platform's
// place for a user's data unless FRAMETICK_HISTORY says otherwise.

#include <gtest/gtest.h>

#include <fstream>

#include "TempFolder.h"
#include "history/Location.h"
#include "history/Utf8Path.h"

namespace frametick::history {
namespace {

struct Case {
    const char* name;
    std::map<std::string, std::string, std::less<>> variables;
    bool noHistory;
    bool off;
    bool explicitly;
    std::string path;
};

const Case kCases[] = {
    {"frametick_history_names_it", {{"FRAMETICK_HISTORY", "/tmp/h.sqlite"}, {"HOME", "/home/ada"}}, false, false, true,
     "/tmp/h.sqlite"},
    {"frametick_history_off", {{"FRAMETICK_HISTORY", "off"}, {"HOME", "/home/ada"}}, false, true, false, ""},
    {"no_history_option_wins", {{"FRAMETICK_HISTORY", "/tmp/h.sqlite"}}, true, true, false, ""},
    {"no_home_at_all", {}, false, false, false, ""},
#ifdef _WIN32
    {"local_app_data", {{"LOCALAPPDATA", "C:\\Users\\Ada\\AppData\\Local"}, {"HOME", "/home/ada"}}, false, false, false,
     "C:\\Users\\Ada\\AppData\\Local\\Frametick\\history.sqlite"},
    {"local_app_data_beyond_the_code_page", {{"LOCALAPPDATA", "C:\\Users\\\u00c5sa \u5199\u771f\\AppData\\Local"}}, false, false,
     false, "C:\\Users\\\u00c5sa \u5199\u771f\\AppData\\Local\\Frametick\\history.sqlite"},
    {"empty_frametick_history_is_the_default", {{"FRAMETICK_HISTORY", ""}, {"LOCALAPPDATA", "D:\\Data"}}, false, false,
     false, "D:\\Data\\Frametick\\history.sqlite"},
    {"home_is_not_where_windows_keeps_it", {{"HOME", "/home/ada"}}, false, false, false, ""},
#else
    {"xdg_data_home", {{"XDG_DATA_HOME", "/data/ada"}, {"HOME", "/home/ada"}}, false, false, false,
     "/data/ada/frametick/history.sqlite"},
    {"home_when_no_xdg", {{"HOME", "/home/ada"}}, false, false, false, "/home/ada/.local/share/frametick/history.sqlite"},
    {"relative_xdg_is_ignored", {{"XDG_DATA_HOME", "data"}, {"HOME", "/home/ada"}}, false, false, false,
     "/home/ada/.local/share/frametick/history.sqlite"},
    {"empty_frametick_history_is_the_default", {{"FRAMETICK_HISTORY", ""}, {"HOME", "/home/ada"}}, false, false, false,
     "/home/ada/.local/share/frametick/history.sqlite"},
    // A Windows program's path given to a native one: refused, not made in the current folder.
    {"windows_drive_path_is_refused", {{"FRAMETICK_HISTORY", "Z:\\work\\build\\wine-run\\history.sqlite"}, {"HOME", "/home/ada"}},
     false, false, true, ""},
    {"windows_drive_path_with_slashes_is_refused", {{"FRAMETICK_HISTORY", "c:/Users/ada/history.sqlite"}}, false, false, true, ""},
    {"colon_later_in_a_name_is_a_name", {{"FRAMETICK_HISTORY", "/tmp/Z:\\h.sqlite"}}, false, false, true, "/tmp/Z:\\h.sqlite"},
    {"relative_name_is_kept", {{"FRAMETICK_HISTORY", "h.sqlite"}}, false, false, true, "h.sqlite"},
#endif
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class LocationTable : public ::testing::TestWithParam<Case> {};

TEST_P(LocationTable, Place) {
    const Case& c = GetParam();
    const Place place = historyPlace(FixedEnvironment(c.variables), c.noHistory);
    EXPECT_EQ(place.off, c.off);
    EXPECT_EQ(place.explicitly, c.explicitly);
    EXPECT_EQ(utf8Name(place.path), c.path);
    EXPECT_EQ(place.error.empty(), !(c.path.empty() && !c.off));
}

INSTANTIATE_TEST_SUITE_P(Environments, LocationTable, ::testing::ValuesIn(kCases), [](const auto& param) { return std::string(param.param.name); });

// Where FRAMETICK_HISTORY and the settings file say, and which wins.
struct SettingCase {
    const char* name;
    const char* variable;  // FRAMETICK_HISTORY; nullptr for unset
    const char* file;      // the settings file's text; nullptr for no file
    bool noHistory;
    bool off;
    std::string server;
    std::string path;  // relative to the data folder's frametick/ where it starts with "~"
};

const SettingCase kSettingCases[] = {
    {"file_names_a_server", nullptr, "# the shop's history\nhistory = postgresql://db.shop.example/frametick?sslmode=verify-full\n",
     false, false, "postgresql://db.shop.example/frametick?sslmode=verify-full", ""},
    {"file_names_a_keyword_string", nullptr, "  history=\"host=db dbname=frametick sslmode=verify-full\"  \r\n", false, false,
     "host=db dbname=frametick sslmode=verify-full", ""},
    {"file_names_a_file", nullptr, "history = /srv/desk.sqlite\n", false, false, "", "/srv/desk.sqlite"},
    {"the_variable_wins_over_the_file", "/tmp/h.sqlite", "history = postgres://db/frametick\n", false, false, "", "/tmp/h.sqlite"},
    {"an_empty_variable_leaves_it_to_the_file", "", "history = postgres://db/frametick\n", false, false, "postgres://db/frametick", ""},
    {"no_history_wins_over_both", "postgres://db/x", "history = postgres://db/frametick\n", true, true, "", ""},
    {"file_turns_it_off", nullptr, "history = off\n", false, true, "", ""},
    {"last_line_counts_and_comments_do_not", nullptr, "history = /a.sqlite\n; history = /b.sqlite\nhistory = /c.sqlite\n",
     false, false, "", "/c.sqlite"},
    {"other_keys_and_no_history_key_give_the_default", nullptr, "histories = /x\ncolour = red\n", false, false, "",
     "~history.sqlite"},
    {"no_file_gives_the_default", nullptr, nullptr, false, false, "", "~history.sqlite"},
};

void PrintTo(const SettingCase& c, std::ostream* os) { *os << c.name; }

class SettingTable : public ::testing::TestWithParam<SettingCase> {};

TEST_P(SettingTable, Place) {
    const SettingCase& c = GetParam();
    test::TempFolder folder;
    const std::string config = utf8Name(folder.path() / "config"), data = utf8Name(folder.path() / "data");
    std::map<std::string, std::string, std::less<>> variables{
        {"XDG_CONFIG_HOME", config}, {"APPDATA", config}, {"XDG_DATA_HOME", data}, {"LOCALAPPDATA", data}, {"HOME", data}};
    if (c.variable) variables["FRAMETICK_HISTORY"] = c.variable;
    const FixedEnvironment environment(variables);
    if (c.file) {
        const auto file = settingsFilePath(environment);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << c.file;
    }
    const Place place = historyPlace(environment, c.noHistory);
    EXPECT_EQ(place.off, c.off);
    EXPECT_EQ(place.server, c.server);
    const std::string want = c.path.starts_with("~") ? utf8Name(defaultHistoryPath(environment).parent_path() / c.path.substr(1)) : c.path;
    EXPECT_EQ(utf8Name(place.path), want);
    EXPECT_EQ(place.error, "");
}

INSTANTIATE_TEST_SUITE_P(Settings, SettingTable, ::testing::ValuesIn(kSettingCases), [](const auto& p) { return std::string(p.param.name); });

TEST(ServerName, ConnectionStringsAreServersAndPathsAreFiles) {
    for (const char* server : {"postgresql://db/frametick", "postgres://u@db:5433/f?sslmode=verify-full", "host=db dbname=f",
                               "  service=frametick", "dbname = f", "sslmode=verify-full host=db"})
        EXPECT_TRUE(isServerName(server)) << server;
    for (const char* file : {"/srv/history.sqlite", "history.sqlite", "./host=db", "/tmp/a=b.sqlite", "=x", "C:\\h.sqlite",
                             "postgresql:/db", ""})
        EXPECT_FALSE(isServerName(file)) << file;
}

}  // namespace
}  // namespace frametick::history
