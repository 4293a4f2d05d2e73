#pragma once
// Dates as the history keeps them: ISO 8601 texts ("2015-07-16T15:38:54",
// "2026-12-15T14:30:00Z", "2018-09-02T19:40:44+02:00"), and seconds since
// 1970-01-01 UTC for arithmetic. A date without an offset (a photo's clock) is taken
// as UTC: hours do not matter to a pace measured in months.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace frametick::history {

std::optional<std::int64_t> parseIsoTime(std::string_view text);

// "2026-12-15T14:30:00Z"
std::string isoTime(std::int64_t seconds);
// "2026-12-15"
std::string isoDate(std::int64_t seconds);

// Now, as isoTime.
std::string nowIsoTime();

}  // namespace frametick::history
