#include "OptionRows.h"

namespace frametick::app {

std::string helpText(std::span<const OptionRow> rows) {
    std::string text;
    for (const auto& row : rows) {
        std::string line = "  " + std::string(row.usage);
        line += line.size() + 2 <= kHelpColumn ? std::string(kHelpColumn - line.size(), ' ') : std::string("  ");
        std::string_view help = row.help;
        for (bool first = true; first || !help.empty(); first = false) {
            const auto end = help.find('\n');
            if (!first) line += std::string(kHelpColumn, ' ');
            line += help.substr(0, end);
            line += '\n';
            help = end == std::string_view::npos ? std::string_view() : help.substr(end + 1);
        }
        text += line;
    }
    return text;
}

std::string_view optionName(std::string_view usage) { return usage.substr(0, usage.find_first_of(" =")); }

}  // namespace frametick::app
