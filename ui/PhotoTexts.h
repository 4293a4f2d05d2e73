#pragma once
// What the window says about a dropped photo, in the style of the camera's own
// status texts, and where the count field's number came from.

#include <cstddef>
#include <string>
#include <string_view>

namespace frametick::ui::photo_text {

inline constexpr std::string_view kReading = "Reading Photo...";
inline constexpr std::string_view kDone = "Photo Shutter Count Done!";
// A photo that tells only its image counter (Fujifilm's), shown as such.
inline constexpr std::string_view kImageCountDone = "Photo Image Count Done!";
// Before the reason why there is no count.
inline constexpr std::string_view kErrorPrefix = "Error! ";
inline constexpr std::string_view kFolder = "A folder is not a photo.";
inline constexpr std::string_view kNotAFile = "This is a device or a pipe, not a photo.";
// When the reader gives no reason of its own.
inline constexpr std::string_view kNoCount = "This file holds no shutter count.";
inline constexpr std::string_view kNoReader = "This build of Frametick reads no photos.";

// Several files were dropped: which one the count came from.
inline std::string doneOfSeveral(std::size_t position, std::size_t count, std::string_view done = kDone) {
    return std::string(done) + " (File " + std::to_string(position) + " of " + std::to_string(count) + ")";
}
inline std::string noneOfSeveral(std::size_t count) {
    return "None of the " + std::to_string(count) + " files has a shutter count.";
}

// The count field's tooltip: "from the photo FILE, taken DATE", or from the camera.
inline constexpr std::string_view kFromPhoto = "from the photo ";
inline constexpr std::string_view kTaken = ", taken ";
inline constexpr std::string_view kFromCamera = "from the camera over USB";
// "from the photo DSC_0042.NEF on the camera's card, taken 2015-02-13 13:51:35"
inline constexpr std::string_view kOnCard = " on the camera's card";

}  // namespace frametick::ui::photo_text
