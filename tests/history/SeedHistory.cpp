// frametick-history-seed: writes readings into a history file, for the report's
// browser check, its screenshot and the --history benchmark.
//
// FILE may be a PostgreSQL connection string.
//
//   frametick-history-seed FILE MAKE MODEL SERIAL DATE=COUNT...
//   frametick-history-seed FILE --bodies N --readings M   (M readings of each of N bodies)

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "history/HistoryStore.h"
#include "history/OpenHistory.h"
#include "history/IsoTime.h"

namespace {

using namespace frametick::history;

constexpr std::int64_t kDay = 86'400;

int fail(const std::string& message) {
    std::cerr << "frametick-history-seed: " << message << '\n';
    return 2;
}

Reading base(std::string make, std::string model, std::string serial) {
    Reading r;
    r.make = std::move(make);
    r.model = std::move(model);
    r.serial = std::move(serial);
    r.source = Source::Camera;
    r.origin = "usb";
    r.readAt = nowIsoTime();
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return fail("usage: FILE MAKE MODEL SERIAL DATE=COUNT... | FILE --bodies N --readings M");
    // A file, or a server's connection string, as FRAMETICK_HISTORY names either.
    Place place;
    if (isServerName(argv[1]))
        place.server = argv[1];
    else
        place.path = argv[1];
    auto opened = openHistory(place, false);
    for (const auto& message : opened.messages) std::cerr << message << '\n';
    if (!opened.store) return 1;
    auto& store = *opened.store;

    if (std::string_view(argv[2]) == "--bodies" && argc == 6) {
        const long bodies = std::strtol(argv[3], nullptr, 10), readings = std::strtol(argv[5], nullptr, 10);
        const std::int64_t start = *parseIsoTime("2016-01-01T00:00:00Z");
        for (long b = 0; b < bodies; ++b) {
            // Bodies of a few models, each at its own pace: a reading every two days or so.
            Reading r = base("NIKON CORPORATION", b % 2 ? "NIKON D850" : "NIKON D750", "60" + std::to_string(10000 + b));
            for (long i = 0; i < readings; ++i) {
                const std::int64_t at = start + i * 2 * kDay + (b * 3607) % kDay;
                r.shutterCount = static_cast<std::uint64_t>(1000 + i * (40 + b));
                r.recordedAt = isoTime(at);
                if (auto error = store.record(r); !error.empty()) return fail(error);
            }
        }
        return 0;
    }
    if (argc < 6) return fail("usage: FILE MAKE MODEL SERIAL DATE=COUNT...");
    Reading r = base(argv[2], argv[3], argv[4]);
    for (int i = 5; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const auto equals = arg.find('=');
        if (equals == std::string_view::npos || !parseIsoTime(arg.substr(0, equals))) return fail("not DATE=COUNT: " + std::string(arg));
        r.recordedAt = std::string(arg.substr(0, equals));
        r.shutterCount = std::strtoull(std::string(arg.substr(equals + 1)).c_str(), nullptr, 10);
        if (auto error = store.record(r); !error.empty()) return fail(error);
    }
    return 0;
}
