#include "HistoryArguments.h"

namespace frametick::app {
namespace {

constexpr std::string_view kHistory = "--history";
constexpr std::string_view kNoHistory = "--no-history";
constexpr std::string_view kReport = "--report";
constexpr std::string_view kImport = "--history-import";
constexpr std::string_view kSort = "--sort";
constexpr std::string_view kDue = "--due";
// Ten thousand years of days: anything further is a typing slip.
constexpr std::int64_t kMostDueDays = 3'652'425;

// "--name=VALUE": the value, else nullopt.
bool takeInline(std::string_view arg, std::string_view name, std::string& value) {
    if (!arg.starts_with(name) || arg.size() <= name.size() || arg[name.size()] != '=') return false;
    value = std::string(arg.substr(name.size() + 1));
    return true;
}

}  // namespace

int takeHistoryOption(int argc, char** argv, int i, HistoryOptions& options, std::string& error) {
    const std::string_view arg = argv[i];
    if (arg == kNoHistory) {
        options.noHistory = true;
        return 1;
    }
    std::string value;
    if (takeInline(arg, kSort, options.sort) || (arg == kSort && i + 1 < argc && (options.sort = argv[i + 1], true))) {
        if (options.sort != "wear" && options.sort != "end" && options.sort != "last-read")
            error = "--sort takes wear, end or last-read (--sort=wear)";
        return arg == kSort ? 2 : 1;
    }
    if (takeInline(arg, kDue, value) || (arg == kDue && i + 1 < argc && (value = argv[i + 1], true))) {
        std::int64_t days = -1;
        const bool digits = !value.empty() && value.size() <= 7 && value.find_first_not_of("0123456789") == std::string::npos;
        if (digits) days = std::stoll(value);
        if (!digits || days > kMostDueDays)
            error = "--due takes a number of days (--due=90)";
        else
            options.dueDays = days;
        return arg == kDue ? 2 : 1;
    }
    if (arg == kSort || arg == kDue) {
        error = std::string(arg) + " needs a value (" + std::string(arg) + "=...)";
        return 1;
    }
    if (arg == kImport) {
        if (i + 1 >= argc || std::string_view(argv[i + 1]).empty()) {
            error = "--history-import needs a history file (--history-import FILE.sqlite)";
            return 1;
        }
        options.importFile = argv[i + 1];
        return 2;
    }
    if (takeInline(arg, kImport, options.importFile)) {
        if (options.importFile.empty()) error = "--history-import needs a history file (--history-import FILE.sqlite)";
        return 1;
    }
    if (arg == kHistory) {
        options.show = true;
        // The body is optional: the next argument, unless it is an option.
        if (i + 1 < argc && argv[i + 1][0] != '-' && argv[i + 1][0] != '\0') {
            options.body = argv[i + 1];
            return 2;
        }
        return 1;
    }
    if (takeInline(arg, kHistory, options.body)) {
        options.show = true;
        return 1;
    }
    if (arg == kReport) {
        if (i + 1 >= argc || std::string_view(argv[i + 1]).empty()) {
            error = "--report needs a file name (--report FILE.html)";
            return 1;
        }
        options.reportFile = argv[i + 1];
        return 2;
    }
    if (takeInline(arg, kReport, options.reportFile)) {
        if (options.reportFile.empty()) error = "--report needs a file name (--report FILE.html)";
        return 1;
    }
    return 0;
}

}  // namespace frametick::app
