#include "IsoTime.h"

#include <array>
#include <chrono>
#include <cstdio>

namespace frametick::history {
namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;

std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count) {
    if (at + count > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

std::optional<std::int64_t> parseIsoTime(std::string_view text) {
    // YYYY-MM-DD, then optionally [T ]HH:MM[:SS[.fff]] and Z or ±HH:MM.
    const auto year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    if (!year || !month || !day || text[4] != '-' || text[7] != '-') return std::nullopt;
    using namespace std::chrono;
    const year_month_day date{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                              std::chrono::day(static_cast<unsigned>(*day))};
    if (!date.ok()) return std::nullopt;
    std::int64_t seconds = static_cast<std::int64_t>(sys_days(date).time_since_epoch().count()) * kSecondsPerDay;
    std::size_t at = 10;
    if (at == text.size()) return seconds;
    if (text[at] != 'T' && text[at] != ' ') return std::nullopt;
    const auto hour = digits(text, at + 1, 2), minute = digits(text, at + 4, 2);
    if (!hour || !minute || text[at + 3] != ':' || *hour > 23 || *minute > 59) return std::nullopt;
    seconds += *hour * 3600 + *minute * 60;
    at += 6;
    if (at < text.size() && text[at] == ':') {
        const auto second = digits(text, at + 1, 2);
        if (!second || *second > 60) return std::nullopt;
        seconds += *second;
        at += 3;
        if (at < text.size() && text[at] == '.') {
            ++at;
            while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        }
    }
    if (at == text.size()) return seconds;
    if (text[at] == 'Z' && at + 1 == text.size()) return seconds;
    if ((text[at] == '+' || text[at] == '-') && at + 6 == text.size() && text[at + 3] == ':') {
        const auto offsetHours = digits(text, at + 1, 2), offsetMinutes = digits(text, at + 4, 2);
        if (!offsetHours || !offsetMinutes || *offsetHours > 23 || *offsetMinutes > 59) return std::nullopt;
        const std::int64_t offset = *offsetHours * 3600 + *offsetMinutes * 60;
        return text[at] == '+' ? seconds - offset : seconds + offset;
    }
    return std::nullopt;
}

std::string isoTime(std::int64_t seconds) {
    using namespace std::chrono;
    const auto days = seconds >= 0 ? seconds / kSecondsPerDay : (seconds - kSecondsPerDay + 1) / kSecondsPerDay;
    const std::int64_t within = seconds - days * kSecondsPerDay;
    const year_month_day date{sys_days(std::chrono::days(days))};
    std::array<char, 40> text{};
    std::snprintf(text.data(), text.size(), "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), static_cast<int>(within / 3600),
                  static_cast<int>(within / 60 % 60), static_cast<int>(within % 60));
    return text.data();
}

std::string isoDate(std::int64_t seconds) { return isoTime(seconds).substr(0, 10); }

std::string nowIsoTime() {
    using namespace std::chrono;
    return isoTime(duration_cast<std::chrono::seconds>(system_clock::now().time_since_epoch()).count());
}

}  // namespace frametick::history
