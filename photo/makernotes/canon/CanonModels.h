#pragma once
// Where each Canon body that counts its shutter in its photos keeps the count.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace frametick::photo::canon {

// How the stored 32-bit number becomes the count.
enum class CountForm {
    AsStored,
    HalvesSwapped,  // the two 16-bit halves in the other order
    PlusOne,        // stored as the count less one
};

struct CountPlace {
    std::string_view model;       // EXIF Model, exactly
    std::uint16_t tag;            // the maker-note block
    std::size_t offset;           // byte offset of the 32-bit count in that block
    CountForm form;
    bool bigEndianOnly;           // counted only where the maker note is big-endian
    std::string_view source;
};

std::span<const CountPlace> countPlaces();

// The place listed for this model, if any.
std::optional<CountPlace> countPlaceFor(std::string_view model);

}  // namespace frametick::photo::canon
