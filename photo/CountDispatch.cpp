#include "photo/CountDispatch.h"

#include <algorithm>
#include <cctype>

namespace frametick::photo {
namespace {

using namespace std::string_view_literals;

// Pentax tags live in maker notes with Pentax's own headers and in those of Ricoh's GR III,
// GR IIIx and GR IV ("RICOH\0" and the byte order); Ricoh's older cameras write a
// different maker note under the same Make.
constexpr std::string_view kPentaxHeaders[] = {"AOC\0"sv, "PENTAX \0"sv, "RICOH\0II"sv, "RICOH\0MM"sv};

// Fujifilm's maker note always starts with its name.
constexpr std::string_view kFujifilmHeaders[] = {"FUJIFILM"sv};

struct MakePrefix {
    std::string_view prefix;  // upper case
    MakerDecoder decoder;
};

const MakePrefix kMakers[] = {
    {"NIKON", {"Nikon", decodeNikonCounts, {}}},
    {"SONY", {"Sony", decodeSonyCounts, {}}},
    {"PENTAX", {"Pentax", decodePentaxCounts, kPentaxHeaders}},
    {"ASAHI", {"Pentax", decodePentaxCounts, kPentaxHeaders}},
    {"RICOH", {"Pentax", decodePentaxCounts, kPentaxHeaders}},
    {"CANON", {"Canon", decodeCanonCounts, {}}},
    {"FUJIFILM", {"Fujifilm", decodeFujifilmCounts, kFujifilmHeaders}},
};

bool startsWithUpper(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char p, char c) {
               return p == static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
           });
}

}  // namespace

bool MakerDecoder::accepts(std::span<const std::uint8_t> makerNote) const {
    // Also true for the empty decoder that decoderFor returns for an unknown Make, so `decode`
    // must be tested separately before it is called.
    if (headers.empty()) return true;
    return std::any_of(headers.begin(), headers.end(), [&](std::string_view header) {
        return makerNote.size() >= header.size() &&
               std::equal(header.begin(), header.end(), makerNote.begin(),
                          [](char h, std::uint8_t b) { return static_cast<std::uint8_t>(h) == b; });
    });
}

MakerDecoder decoderFor(std::string_view make) {
    const auto start = make.find_first_not_of(' ');
    // A Make of blanks only is left as it is and matches no row.
    if (start != std::string_view::npos) make.remove_prefix(start);
    for (const MakePrefix& entry : kMakers)
        if (startsWithUpper(make, entry.prefix)) return entry.decoder;
    return {};
}

}  // namespace frametick::photo
