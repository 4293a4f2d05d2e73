#pragma once
// A PTP date and time as ObjectInfo carries it: "YYYYMMDDThhmmss", maybe with tenths
// of a second (".s") and a zone ("Z", "+hhmm" or "-hhmm"). Most cameras send no
// zone: their clock's local time.

#include <cstdint>
#include <optional>
#include <string_view>

namespace frametick::ptp {

struct PtpDate {
    int year = 0;
    int month = 0;  // 1-12
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;  // 0-60: a leap second is kept as sent
    std::optional<int> zoneMinutes;  // east of UTC; nullopt: no zone said

    // The fields counted as if they were UTC, in seconds since 1970, the zone ignored:
    // what a body without a zone means depends on where its clock was set.
    std::int64_t secondsAsUtc() const;
    bool operator==(const PtpDate&) const = default;
};

// nullopt for an empty text (no date) and for one that is not a date: a wrong
// length or separator, a field that is no number, or a day the month does not have.
std::optional<PtpDate> parsePtpDate(std::string_view text);

}  // namespace frametick::ptp
