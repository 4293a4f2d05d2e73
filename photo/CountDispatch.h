#pragma once
// Which maker's decoder reads a maker note, chosen by the photo's Make.

#include <cstdint>
#include <span>
#include <string_view>

#include "photo/makernotes/MakerNote.h"

namespace frametick::photo {

using CountDecoder = DecodedCounts (*)(const MakerNote&);

struct MakerDecoder {
    std::string_view maker;  // as the notes name it, e.g. "Pentax"
    CountDecoder decode = nullptr;
    // The maker-note header this decoder's tags belong to; empty: any.
    std::span<const std::string_view> headers;

    bool accepts(std::span<const std::uint8_t> makerNote) const;
};

// The decoder for this Make (matched without regard to case; Ricoh-made Pentax bodies
// included), or none (`decode` empty) for a maker whose count we do not read.
MakerDecoder decoderFor(std::string_view make);

}  // namespace frametick::photo
