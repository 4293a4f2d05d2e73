#pragma once
// The "Auric" look: dark surfaces with gold text and edges. Defined once; the
// Windows style resource and the Qt style sheet are both made from it.

#include <cstdint>

namespace frametick::ui::auric {

struct Colour {
    std::uint8_t r, g, b;
};

inline constexpr Colour kWindow{0x1E, 0x1B, 0x16};        // window and group background
inline constexpr Colour kField{0x2A, 0x26, 0x1F};         // read-only field background
inline constexpr Colour kText{0xE8, 0xC5, 0x6B};          // labels, captions, field text
inline constexpr Colour kGold{0xD4, 0xA5, 0x37};          // edges, group frame
inline constexpr Colour kButton{0x3A, 0x32, 0x24};        // button face
inline constexpr Colour kButtonText{0xF5, 0xDC, 0x8C};    // button caption
inline constexpr Colour kButtonHot{0x4C, 0x41, 0x2C};     // button face under the pointer
inline constexpr Colour kDisabledText{0x7D, 0x6E, 0x4F};  // a switched-off button's caption
inline constexpr Colour kStatusBar{0x14, 0x12, 0x0E};     // status bar background
inline constexpr Colour kLink{0xF0, 0xC0, 0x40};          // the web link
inline constexpr Colour kSelection{0x8A, 0x6A, 0x1E};     // selected text background

}  // namespace frametick::ui::auric
