#pragma once
// A finished reading as the history records it, from a camera's seven fields or from
// a photo. The times are the recorder's to set: when it was read, and for a camera
// reading also when the count was recorded.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "camera/ConnectView.h"
#include "history/Reading.h"

namespace frametick::photo {
struct PhotoReading;
}

namespace frametick::ui {

// The fields as a reading wrote them (Windows-1252, nullopt where not written);
// nullopt when they hold no count. The make is the maker as the body names itself
// (`sdkMake`, UTF-8: "FUJIFILM", "Nikon Corporation"), as the reading's JSON gives
// it; where the SDK does not say, the product name's first word when that names a
// maker ("Canon EOS 7D"), else none.
std::optional<history::Reading> cameraRecord(const std::array<std::optional<std::string>, kFieldCount>& fields,
                                             std::string_view origin, std::string_view sdkMake);

// nullopt when the photo gave no count; a photo with an image count only gives a
// reading of that (history::Reading::imageCount). The origin is the file's absolute path.
std::optional<history::Reading> photoRecord(const photo::PhotoReading& photo);

}  // namespace frametick::ui
