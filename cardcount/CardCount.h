#pragma once
// A body's count from the newest photo on its own card, for bodies that do not tell it
// over USB: find the photo, read the part of it that holds its metadata, decode that
// with the photo reader, and let the count stand only if this body took the photo.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "camera/CameraCard.h"
#include "camera/CountOrigin.h"
#include "cardcount/BodyMatch.h"

namespace frametick::cardcount {

// The first read of a photo; more is read only where its metadata says it lies further on.
inline constexpr std::size_t kFirstRead = 256u << 10;
// The most a reading reads of one photo, whatever it says of itself.
inline constexpr std::uint64_t kMaxRead = 8u << 20;
// Reads go in pieces of at most this.
inline constexpr std::size_t kReadPiece = 256u << 10;
// Larger than any photo a camera writes; a size past it is taken as a lie.
inline constexpr std::uint64_t kMaxPhotoSize = 1ull << 31;
// Metadata said to lie further into a file than this is not read.
inline constexpr std::uint64_t kMaxSpan = 64u << 20;

struct CardCount {
    std::optional<std::uint64_t> count;
    CountOrigin origin;          // source, photo name, date taken, mechanical count, note
    std::uint64_t bytesRead = 0; // of the photo, over the cable
};

// `camera` is the body as it tells itself over USB; `stage` is told "card" before the
// card is searched and "photo" before the photo is read.
CardCount countFromCard(CameraCard& card, const BodyTexts& camera,
                        const std::function<void(std::string_view stage)>& stage = {});

}  // namespace frametick::cardcount
