#pragma once
// What the count means, on the window's line under the fields, the same on every
// front end: a thin bar of the wear against the rated life, and beneath it the
// wear's text (or why there is none), where the count came from and, where the
// history knows the body, its pace and the projected end of its rated life.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "wear/Wear.h"

namespace frametick::ui {

// Where the count came from.
inline constexpr std::string_view kOverUsb = "Over USB";
inline constexpr std::string_view kOverNetwork = "Over the network (PTP/IP)";
inline constexpr std::string_view kFromVirtualCamera = "From the virtual camera";
inline constexpr std::string_view kFromCardPhoto = "From the card's photo ";
inline constexpr std::string_view kFromDroppedPhoto = "From the dropped photo ";

// The bar's scale: tenths of a percent, full at the rated life (a body past it shows
// a full bar, its text says how far past).
inline constexpr std::uint64_t kBarFull = 1000;

// Where a live reading's count comes from, as the program chose its camera: the
// virtual camera, a camera at a PTP/IP port, else one over USB.
constexpr std::string_view cameraOrigin(bool virtualCamera, std::string_view port) {
    if (virtualCamera) return kFromVirtualCamera;
    return port.starts_with("ptpip:") ? kOverNetwork : kOverUsb;
}

struct CountMeaning {
    wear::Wear wear;
    std::string origin;  // cameraOrigin's, or a photo's line, 8-bit like the fields
    std::string pace;    // "1,240 shots a month; rated life about 2031-04-02", or empty
    bool shown = false;  // false: the fields show no count, and the line is empty

    // The bar's fill, 0 to kBarFull.
    std::uint64_t barFill() const {
        return shown && wear.rated && wear.tenthsOfPercent ? std::min(*wear.tenthsOfPercent, kBarFull) : 0;
    }
    // The lines beneath the bar: the wear, the origin, and the pace where known.
    std::string text() const {
        if (!shown) return {};
        std::string lines = wear::wearLine(wear) + '\n' + origin;
        if (!pace.empty()) lines += '\n' + pace;
        return lines;
    }
};

}  // namespace frametick::ui
