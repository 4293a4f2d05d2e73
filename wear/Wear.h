#pragma once
// How much of its rated shutter life a body has used, and the one sentence that says
// so: "Wear: 32.1% of 150,000 rated (source: maker)".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "RatedLife.h"

namespace frametick::wear {

struct Wear {
    const RatedLife* rated = nullptr;          // nullptr: the body is not in the table, or has no rating
    std::optional<std::uint64_t> tenthsOfPercent;  // the count against the rating, rounded half up
    std::optional<std::uint64_t> wholePercent;     // the same in whole percent, rounded half up from the count
    // A counted body the table lists as having no mechanical shutter: its row, for the
    // source; rated and tenthsOfPercent stay empty.
    const RatedLife* withoutMechanicalShutter = nullptr;
};

// count / actuations in tenths of a percent, never capped at 100%; nullopt for a
// rating of 0 or a share too large to hold.
std::optional<std::uint64_t> tenthsOfPercent(std::uint64_t count, std::uint32_t actuations);

// A count as the count field shows it: decimal digits alone. A negative or garbled
// text is no count.
std::optional<std::uint64_t> parseCount(std::string_view text);

Wear wearOf(const RatedLife* rated, std::optional<std::uint64_t> count);

// A camera's reading: its product name and its count field's text.
Wear wearOfReading(std::string_view productName, std::string_view countText);

// A photo's: its make and model, and its counts. Ratings cover the mechanical shutter,
// so where the maker counts it apart, that count is the one set against the rating.
Wear wearOfPhoto(std::string_view make, std::string_view model, std::optional<std::uint64_t> total,
                 std::optional<std::uint64_t> mechanical);

// "32.1"
std::string percentText(std::uint64_t tenths);
// "150,000"
std::string groupedThousands(std::uint64_t value);

// Empty unless both the rating and the share are known, or the counted body has no
// mechanical shutter: then kNoMechanicalShutter and its source.
std::string wearSentence(const Wear& wear);
// The window's line under the fields: "9% of 150,000 rated (maker)", the share in
// whole percent (of the count, not of the tenths: 2.45% is 2%); or why there is none.
std::string wearLine(const Wear& wear);
inline constexpr std::string_view kNoRating = "No rated life known for this body";
inline constexpr std::string_view kNoShare = "The count cannot be set against the rated life";

inline constexpr char kNoMechanicalShutter[] =
    "No mechanical shutter: this body's count is not wear of a mechanical shutter";

}  // namespace frametick::wear
