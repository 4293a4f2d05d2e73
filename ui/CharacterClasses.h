#pragma once
// Characters of outside text (a camera's, a photo's) that change how the text around
// them reads without being seen themselves: each place that shows or names a text
// asks here, so that all of them treat the same characters alike.

#include <algorithm>
#include <array>

namespace frametick::ui {

struct CodeRange {
    char32_t first;
    char32_t last;
};

// The bidirectional controls: the marks (U+200E, U+200F, and the Arabic letter mark
// U+061C), embeddings and overrides (U+202A..U+202E) and isolates (U+2066..U+2069).
// Any of them can make one text read as another ("photo\u202egpj.exe").
inline constexpr std::array<CodeRange, 4> kBidiControls{{
    {0x061C, 0x061C}, {0x200E, 0x200F}, {0x202A, 0x202E}, {0x2066, 0x2069}}};

// Characters with no glyph that are not controls: the soft hyphen, the combining
// grapheme joiner, the Hangul fillers, the Mongolian vowel separator, the zero-width
// space and joiners, the line and paragraph separators, the word joiner and the
// invisible operators, the variation selectors, the byte-order mark, the
// interlinear annotation characters and the tags (Unicode's default-ignorable and
// format characters a name has no use for). The bidirectional controls are among them.
inline constexpr std::array<CodeRange, 17> kInvisibles{{
    {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x061C, 0x061C},   {0x115F, 0x1160},   {0x17B4, 0x17B5},
    {0x180B, 0x180F},   {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x206F},   {0x3164, 0x3164},
    {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF9, 0xFFFB},   {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF}}};

template <std::size_t N>
constexpr bool inRanges(const std::array<CodeRange, N>& ranges, char32_t c) {
    return std::any_of(ranges.begin(), ranges.end(), [c](const CodeRange& r) { return c >= r.first && c <= r.last; });
}

constexpr bool isBidiControl(char32_t c) { return inRanges(kBidiControls, c); }
constexpr bool isInvisible(char32_t c) { return inRanges(kInvisibles, c); }

}  // namespace frametick::ui
