#pragma once
// Whether a photo was taken by the camera it lies in: the models must agree, matched
// as the rated-life table matches names, and the serial numbers too, wherever both
// sides give one in a form that can be compared.

#include <string>
#include <string_view>

namespace frametick::cardcount {

enum class Match {
    Same,            // model and serial agree
    SerialUnknown,   // the model agrees; the serials cannot be compared
    OtherModel,
    OtherSerial,
};

struct BodyTexts {
    std::string make;
    std::string model;
    std::string serial;
};

Match matchBody(const BodyTexts& camera, const BodyTexts& photo);

// A serial as it is compared: upper case, without spaces, the "No=" older Nikon
// bodies write before it, and leading zeros (libgphoto2 pads a Nikon's serial).
std::string comparableSerial(std::string_view serial);

}  // namespace frametick::cardcount
