#pragma once
// Where Sony bodies keep their shutter count, by model. Model families and offsets as
// documented in ExifTool's Sony module; the data lives in SonyLayouts.cpp.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace frametick::photo::sony {

// The enciphered tag 0x9050 comes in three layouts; a few model families write one that
// holds no count.
struct Tag9050Layout {
    char name;  // 'a', 'b', 'c'
    std::uint16_t countOffset;
};

// nullptr: this model's 0x9050 block holds no count.
const Tag9050Layout* tag9050Layout(std::string_view model);

// Older A-mount bodies keep the count in tag 0x0020: either the focus-info block
// (DSLR-A200 to A900; its byte length tells it apart) or block 0x0201 inside the
// "more info" directory (A450 to A580, A33 to A55, first NEX bodies).
inline constexpr std::size_t kFocusInfoLengths[] = {19154, 19148};
std::optional<std::uint16_t> focusInfoCountOffset(std::string_view model);
std::uint16_t moreInfoCountOffset(std::string_view model);

// Counts are stored in four bytes of which only the low three hold the count.
inline constexpr std::uint32_t kCountMask = 0x00ffffff;

}  // namespace frametick::photo::sony
