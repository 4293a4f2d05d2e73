#pragma once
// Where Sony bodies keep their shutter count, by exact model name. The facts follow
// ExifTool 13.64's Sony module (its Tag9050a/b/c/d, FocusInfo and MoreInfo0201 tables);
// the data lives in SonyModels.cpp, one row a model.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "photo/makernotes/MakerNote.h"

namespace frametick::photo::sony {

// The enciphered tag 0x9050 comes in four layouts.
struct Tag9050Layout {
    char name;  // 'a', 'b', 'c', 'd'
    std::uint16_t countOffset;
    CountKind kind;  // layout d counts the mechanical shutter alone
    // The body writes its count only on frames of the mechanical shutter; their block
    // starts with kMechanicalFrameMark.
    bool mechanicalFramesOnly;
};

// One Sony model: the layout of its 0x9050 block (nullptr: the block holds no count)
// and where that fact comes from.
struct SonyModel {
    std::string_view model;
    const Tag9050Layout* layout;
    std::string_view from;
};

// The row naming exactly this model (trailing blanks and NULs already trimmed), else
// nullptr: a model newer than this table, whose count is not guessed.
const SonyModel* sonyModel(std::string_view model);

// All rows, for the docs' list and the tests.
std::span<const SonyModel> sonyModels();

// Sony's compacts (DSC-) and Hasselblad's Stellar write a 0x9050 block of their own
// kind, without a count, whatever the model.
bool isCompact(std::string_view model);

// The first bytes of a frame of the mechanical shutter in layout d (zero enciphers to
// zero, so these hold before and after deciphering).
inline constexpr std::size_t kMechanicalFrameMarkBytes = 5;

// Older A-mount bodies keep the count in tag 0x0020: either the focus-info block
// (DSLR-A200 to A900; its byte length tells it apart) or block 0x0201 inside the
// "more info" directory (A450 to A580, A33 to A55, first NEX bodies).
inline constexpr std::size_t kFocusInfoLengths[] = {19154, 19148};
std::optional<std::uint16_t> focusInfoCountOffset(std::string_view model);
std::uint16_t moreInfoCountOffset(std::string_view model);

// Counts are stored in four bytes of which only the low three hold the count.
inline constexpr std::uint32_t kCountMask = 0x00ffffff;

}  // namespace frametick::photo::sony
