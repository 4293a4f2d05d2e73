// Where the history lives, from the environment and --no-history: the platform's
// place for a user's data unless FRAMETICK_HISTORY says otherwise.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace frametick::history
