#pragma once
// An option as --help shows it, declared once where the option is read: its usage
// ("--report FILE.html") and its help, set out in the help's two columns.

#include <span>
#include <string>
#include <string_view>

namespace frametick::app {

struct OptionRow {
    std::string_view usage;  // the option and its argument, as --help shows them
    std::string_view help;   // its lines, joined by '\n'
};

// The help's first column, "  --report FILE.html", is this wide; a longer usage keeps
// two spaces before its help.
inline constexpr std::size_t kHelpColumn = 25;

// The rows as --help prints them.
std::string helpText(std::span<const OptionRow> rows);

// The option a usage names: "--report" of "--report FILE.html", "--sort" of
// "--sort=wear|end|last-read".
std::string_view optionName(std::string_view usage);

}  // namespace frametick::app
