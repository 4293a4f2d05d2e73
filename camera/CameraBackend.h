#pragma once
// One camera SDK together with the place it keeps the shutter count: what a
// reading needs, and what each platform's backend (real or virtual) provides.

#include <string>
#include <vector>

#include "CameraCard.h"
#include "CameraSdk.h"
#include "CountOrigin.h"
#include "ShutterCountSource.h"

namespace frametick {

class CameraBackend {
public:
    virtual ~CameraBackend() = default;
    virtual CameraSdk& sdk() = 0;
    virtual ShutterCountSource& shutterCountSource() = 0;
    // What the SDK reported that the status texts cannot say (why a camera could
    // not be opened, and what to do about it), for the command-line reader.
    virtual std::vector<std::string> notes() const { return {}; }
    // Where the last reading's count came from. The vendor's SDK reads Canon EOS
    // bodies only, and its count is Canon's counter.
    virtual CountOrigin countOrigin() const { return canonSdkCountOrigin(); }
    // The card of a camera whose session is open; nullptr where the SDK cannot read it.
    virtual CameraCard* card(SdkHandle /*camera*/) { return nullptr; }
};

}  // namespace frametick
