#pragma once
// Readings for the tests, built briefly.

#include <cstdint>
#include <string>

#include "history/Reading.h"

namespace frametick::test {

inline history::Reading reading(std::string serial, std::uint64_t count, std::string recordedAt = "2026-01-01T10:00:00Z",
                                std::string model = "NIKON D850", history::Source source = history::Source::Photo) {
    history::Reading r;
    r.make = "NIKON CORPORATION";
    r.model = std::move(model);
    r.serial = std::move(serial);
    r.shutterCount = count;
    r.source = source;
    r.origin = "/photos/DSC_" + std::to_string(count) + ".NEF";
    r.recordedAt = std::move(recordedAt);
    r.readAt = "2026-12-15T12:00:00Z";
    return r;
}

}  // namespace frametick::test
