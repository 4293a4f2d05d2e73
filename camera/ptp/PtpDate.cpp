#include "PtpDate.h"

#include <array>

namespace frametick::ptp {
namespace {

// "YYYYMMDDThhmmss": the fields' places.
struct Field {
    std::size_t at;
    std::size_t size;
};
constexpr Field kYear{0, 4};
constexpr Field kMonth{4, 2};
constexpr Field kDay{6, 2};
constexpr std::size_t kTimeSeparatorAt = 8;
constexpr Field kHour{9, 2};
constexpr Field kMinute{11, 2};
constexpr Field kSecond{13, 2};
constexpr std::size_t kBaseSize = 15;
constexpr std::size_t kTenthsSize = 2;  // ".s"
constexpr std::size_t kZoneSize = 5;    // "+hhmm"
constexpr int kMaxHour = 23;
constexpr int kMaxMinute = 59;
constexpr int kMaxSecond = 60;
constexpr int kMinutesPerHour = 60;
constexpr std::int64_t kSecondsPerDay = 86400;

std::optional<int> number(std::string_view text, Field f) {
    int value = 0;
    for (char c : text.substr(f.at, f.size)) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool isLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysIn(int year, int month) {
    constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeap(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

// Days from 1970-01-01 to the date, by the proleptic Gregorian calendar.
std::int64_t daysSinceEpoch(int year, int month, int day) {
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    constexpr std::int64_t kEpochDays = 719468;  // 0000-03-01 to 1970-01-01
    return static_cast<std::int64_t>(era) * 146097 + dayOfEra - kEpochDays;
}

}  // namespace

std::int64_t PtpDate::secondsAsUtc() const {
    return daysSinceEpoch(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60 + second;
}

std::optional<PtpDate> parsePtpDate(std::string_view text) {
    if (text.size() < kBaseSize || text[kTimeSeparatorAt] != 'T') return std::nullopt;
    std::string_view rest = text.substr(kBaseSize);
    if (!rest.empty() && rest.front() == '.') {
        if (rest.size() < kTenthsSize || rest[1] < '0' || rest[1] > '9') return std::nullopt;
        rest.remove_prefix(kTenthsSize);
    }
    std::optional<int> zone;
    if (rest == "Z") {
        zone = 0;
    } else if (rest.size() == kZoneSize && (rest.front() == '+' || rest.front() == '-')) {
        const auto hours = number(rest, {1, 2});
        const auto minutes = number(rest, {3, 2});
        if (!hours || !minutes || *hours > kMaxHour || *minutes > kMaxMinute) return std::nullopt;
        zone = (rest.front() == '-' ? -1 : 1) * (*hours * kMinutesPerHour + *minutes);
    } else if (!rest.empty()) {
        return std::nullopt;
    }

    const auto year = number(text, kYear), month = number(text, kMonth), day = number(text, kDay);
    const auto hour = number(text, kHour), minute = number(text, kMinute), second = number(text, kSecond);
    if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
    if (*month < 1 || *month > 12 || *day < 1 || *day > daysIn(*year, *month)) return std::nullopt;
    if (*hour > kMaxHour || *minute > kMaxMinute || *second > kMaxSecond) return std::nullopt;
    return PtpDate{*year, *month, *day, *hour, *minute, *second, zone};
}

}  // namespace frametick::ptp
