// Where the history lives, from the environment and --no-history.

#include <gtest/gtest.h>

#include "history/Location.h"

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
    {"xdg_data_home", {{"XDG_DATA_HOME", "/data/ada"}, {"HOME", "/home/ada"}}, false, false, false,
     "/data/ada/frametick/history.sqlite"},
    {"home_when_no_xdg", {{"HOME", "/home/ada"}}, false, false, false, "/home/ada/.local/share/frametick/history.sqlite"},
    {"relative_xdg_is_ignored", {{"XDG_DATA_HOME", "data"}, {"HOME", "/home/ada"}}, false, false, false,
     "/home/ada/.local/share/frametick/history.sqlite"},
    {"frametick_history_names_it", {{"FRAMETICK_HISTORY", "/tmp/h.sqlite"}, {"HOME", "/home/ada"}}, false, false, true,
     "/tmp/h.sqlite"},
    {"frametick_history_off", {{"FRAMETICK_HISTORY", "off"}, {"HOME", "/home/ada"}}, false, true, false, ""},
    {"no_history_option_wins", {{"FRAMETICK_HISTORY", "/tmp/h.sqlite"}}, true, true, false, ""},
    {"empty_frametick_history_is_the_default", {{"FRAMETICK_HISTORY", ""}, {"HOME", "/home/ada"}}, false, false, false,
     "/home/ada/.local/share/frametick/history.sqlite"},
    {"no_home_at_all", {}, false, false, false, ""},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class LocationTable : public ::testing::TestWithParam<Case> {};

TEST_P(LocationTable, Place) {
    const Case& c = GetParam();
    const Place place = historyPlace(FixedEnvironment(c.variables), c.noHistory);
    EXPECT_EQ(place.off, c.off);
    EXPECT_EQ(place.explicitly, c.explicitly);
    EXPECT_EQ(place.path.string(), c.path);
    EXPECT_EQ(place.error.empty(), !(c.path.empty() && !c.off));
}

INSTANTIATE_TEST_SUITE_P(Environments, LocationTable, ::testing::ValuesIn(kCases), [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace frametick::history
