#pragma once
// The seam through which a reading obtains the shutter count of a camera with an
// open session. None of the SDK's public operations returns it, so each backend
// says where its SDK keeps it.

#include <cstdint>
#include <optional>

#include "ConnectView.h"
#include "SdkTypes.h"

namespace frametick {

class ShutterCountSource {
public:
    virtual ~ShutterCountSource() = default;
    virtual std::optional<std::int32_t> shutterCount(SdkHandle camera) = 0;
    // A source that takes stages of its own shows them here while the reading asks
    // it for the count; nullptr afterwards.
    virtual void setStageView(ConnectView* /*view*/) {}
};

}  // namespace frametick
