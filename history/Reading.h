#pragma once
// One recorded count of one body, as the history keeps it.

#include <cstdint>
#include <optional>
#include <string>

namespace frametick::history {

enum class Source { Camera, Photo };

struct Reading {
    // The body: make, model and serial number as the camera or the photo gives them.
    std::string make;
    std::string model;
    std::string serial;
    std::uint64_t shutterCount = 0;                        // the count the body is known by
    std::optional<std::uint64_t> mechanicalShutterCount;   // where the maker counts it apart
    // A photo's image counter where it tells no shutter count (Fujifilm's, 15 bits,
    // wrapping at 32,768, reset by some firmware updates). Such a reading has no
    // shutter count (shutterCount 0 and unused, none stored) and gives no wear, pace
    // or projection: hasShutterCount() says which a reading is.
    std::optional<std::uint64_t> imageCount;
    Source source = Source::Camera;
    std::string origin;  // the photo's path, or the camera's port ("usb", "usb:001,004")
    std::string countSource;  // a photo's maker-note tag ("Nikon 0x00a7 ShutterCount")
    // When the body had this count: the photo's date taken (ISO 8601 as the photo
    // gives it), or the time of a live reading; empty when a photo gives no date.
    std::string recordedAt;
    std::string readAt;  // when it was read, ISO 8601 UTC
    // The texts of the reading, for a report.
    std::string firmwareVersion;
    std::string ownerName;
    std::string artistName;
    std::string copyright;
};

// The largest image count a history takes: the counter's 15 bits.
inline constexpr std::uint64_t kMaxImageCount = 0x7FFF;

inline bool hasShutterCount(const Reading& reading) { return !reading.imageCount; }

std::string_view sourceName(Source source);  // "camera", "photo"

}  // namespace frametick::history
