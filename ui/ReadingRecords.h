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
// nullopt when they hold no count. The make is the product name's first word, as a
// photo's Make names the maker ("Canon EOS 7D").
std::optional<history::Reading> cameraRecord(const std::array<std::optional<std::string>, kFieldCount>& fields,
                                             std::string_view origin);

// nullopt when the photo gave no count. The origin is the file's absolute path.
std::optional<history::Reading> photoRecord(const photo::PhotoReading& photo);

}  // namespace frametick::ui
