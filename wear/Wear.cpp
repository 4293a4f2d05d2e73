#include "Wear.h"

#include <limits>

#include "ModelMatch.h"

namespace frametick::wear {
namespace {

constexpr std::uint64_t kTenthsInWhole = 1000;   // a share of 1 is 100.0%, 1000 tenths
constexpr std::uint64_t kPercentInWhole = 100;   // and 100 whole percent

// count / actuations in `parts` of a whole, rounded half up; nullopt for a rating of 0
// or a share too large to hold.
std::optional<std::uint64_t> shareOf(std::uint64_t count, std::uint32_t actuations, std::uint64_t parts) {
    if (actuations == 0) return std::nullopt;
    // In two parts, so that no product overflows: the whole ratings, then the rest.
    const std::uint64_t whole = count / actuations;
    const std::uint64_t rest = count % actuations;
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    if (whole > (kMax - parts) / parts) return std::nullopt;
    return whole * parts + (rest * parts + actuations / 2) / actuations;
}

}  // namespace

std::optional<std::uint64_t> tenthsOfPercent(std::uint64_t count, std::uint32_t actuations) {
    return shareOf(count, actuations, kTenthsInWhole);
}

std::optional<std::uint64_t> parseCount(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (kMax - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

Wear wearOf(const RatedLife* rated, std::optional<std::uint64_t> count) {
    Wear wear;
    if (rated && !rated->mechanicalShutter) {
        wear.withoutMechanicalShutter = count ? rated : nullptr;
        return wear;
    }
    wear.rated = rated;
    if (rated && count) {
        wear.tenthsOfPercent = tenthsOfPercent(*count, rated->actuations);
        wear.wholePercent = shareOf(*count, rated->actuations, kPercentInWhole);
    }
    return wear;
}

Wear wearOfReading(std::string_view productName, std::string_view countText) {
    return wearOf(findRatedLifeByProductName(productName), parseCount(countText));
}

Wear wearOfPhoto(std::string_view make, std::string_view model, std::optional<std::uint64_t> total,
                 std::optional<std::uint64_t> mechanical) {
    return wearOf(findRatedLife(make, model), mechanical ? mechanical : total);
}

std::string percentText(std::uint64_t tenths) {
    return std::to_string(tenths / 10) + '.' + static_cast<char>('0' + tenths % 10);
}

std::string groupedThousands(std::uint64_t value) {
    std::string digits = std::to_string(value);
    for (auto at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
    return digits;
}

std::string wearSentence(const Wear& wear) {
    if (wear.withoutMechanicalShutter)
        return std::string(kNoMechanicalShutter) + " (source: " + std::string(wear.withoutMechanicalShutter->sourceKind) +
               ")";
    if (!wear.rated || !wear.tenthsOfPercent) return {};
    return "Wear: " + percentText(*wear.tenthsOfPercent) + "% of " + groupedThousands(wear.rated->actuations) +
           " rated (source: " + std::string(wear.rated->sourceKind) + ")";
}

std::string wearLine(const Wear& wear) {
    if (wear.withoutMechanicalShutter)
        return std::string(kNoMechanicalShutter) + " (" + std::string(wear.withoutMechanicalShutter->sourceKind) + ")";
    if (!wear.rated) return std::string(kNoRating);
    if (!wear.wholePercent) return std::string(kNoShare);
    return std::to_string(*wear.wholePercent) + "% of " + groupedThousands(wear.rated->actuations) +
           " rated (" + std::string(wear.rated->sourceKind) + ")";
}

}  // namespace frametick::wear
