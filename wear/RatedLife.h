#pragma once
// The makers' rated shutter lives, one row a body, compiled in at build time from
// data/rated-shutter-life.csv. A rating is an average before probable failure, not a
// promise; mirrorless ratings cover the mechanical shutter only.

#include <cstdint>
#include <span>
#include <string_view>

namespace frametick::wear {

struct RatedLife {
    std::string_view maker;       // "Canon", "Nikon", "Sony", "Fujifilm", "Pentax"
    std::string_view model;       // as the body writes it in EXIF, e.g. "NIKON D850"
    std::uint32_t actuations;     // the rating; where a maker says "over N", N
    std::string_view sourceKind;  // "maker", "press-quoting-maker", "review" or "retailer"
    std::string_view sourceUrl;
    // false: the body has no mechanical shutter (actuations 0), so its count wears no
    // shutter and is set against no rating; the source says so.
    bool mechanicalShutter = true;
};

// Every row, in the file's order.
std::span<const RatedLife> ratedLifeTable();

}  // namespace frametick::wear
