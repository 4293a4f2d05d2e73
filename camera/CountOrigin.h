#pragma once
// What a backend knows of a reading's count beyond the number the count field shows:
// which maker's counter or which photo it came from, when that photo was taken, and
// why there is no count. The command-line reader and the windows show it. Texts are
// UTF-8 (bytes the camera sends that are not are left for the printer to replace).

#include <cstdint>
#include <optional>
#include <string>

namespace frametick {

struct CountOrigin {
    // The maker as the body names itself over USB ("Canon Inc.", "FUJIFILM"); empty
    // when the SDK does not say.
    std::string make;
    // Where the count came from, for people and for the JSON's count_source: the
    // counter's maker, code and name ("Fujifilm 0xD310 TotalShotCount"), or the card
    // photo and its maker-note tag. Empty when there is no count.
    std::string source;
    // A count from a photo on the card: the photo's name there, and when it was taken
    // (ISO 8601; empty when the photo does not say).
    std::string photoName;
    std::string taken;
    // A count the maker keeps apart for the mechanical shutter.
    std::optional<std::uint64_t> mechanicalCount;
    // Why there is no count, or what could not be checked about it. Empty: nothing to say.
    std::string note;
};

// Canon EOS bodies read through the vendor's SDK, and the virtual camera that plays one.
inline CountOrigin canonSdkCountOrigin() {
    return CountOrigin{"Canon", "Canon shutter counter over USB", {}, {}, std::nullopt, {}};
}

}  // namespace frametick
