// Bodies other than an EOS, read through the real libgphoto2: where each one's count
// comes from, the wear against it, and what is said when there is none.

#include "PtpIpFixture.h"

namespace frametick::ptpip::testing {
namespace {

struct CounterCase {
    const char* body;
    const char* make;
    const char* model;
    std::uint64_t count;
    const char* source;
    std::optional<double> wear;  // nullopt: the body has no rating
};

void PrintTo(const CounterCase& c, std::ostream* os) { *os << c.body; }

class CounterOverUsb : public PtpIpReading, public ::testing::WithParamInterface<CounterCase> {};

TEST_P(CounterOverUsb, CountSourceAndWear) {
    const auto& c = GetParam();
    ChildProcess::Outcome outcome;
    const json reading = readEmulated(body(c.body), &outcome);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(reading["source"], "camera");
    EXPECT_EQ(reading["make"], c.make);
    EXPECT_EQ(reading["model"], c.model);
    EXPECT_EQ(reading["shutter_count"], c.count);
    EXPECT_EQ(reading["count_source"], c.source);
    EXPECT_TRUE(reading["count_taken"].is_null());
    EXPECT_TRUE(reading["note"].is_null());
    if (c.wear) EXPECT_EQ(reading["wear_percent"], *c.wear);
    else EXPECT_TRUE(reading["wear_percent"].is_null());
    EXPECT_EQ(reading.value("status_history", std::vector<std::string>{}), kGoodRun);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, CounterOverUsb,
    ::testing::Values(
        // 0xD310 with the count in its high half: 886767616 >> 16.
        CounterCase{"fujifilm-x-t3.json", "FUJIFILM", "X-T3", 13531, "Fujifilm 0xD310 TotalShotCount", std::nullopt},
        CounterCase{"fujifilm-x-t4.json", "FUJIFILM", "X-T4", 16127, "Fujifilm 0xD310 TotalShotCount", 5.4},
        // The GFX100 II sends the count as it is; libgphoto2's own widget shows 0 for it.
        CounterCase{"fujifilm-gfx100-ii.json", "FUJIFILM", "GFX100 II", 1363, "Fujifilm 0xD310 TotalShotCount",
                    std::nullopt},
        // The generic path ("OMSYSTEM") and libgphoto2's Olympus path ("OLYMPUS", "E-M...").
        CounterCase{"om-system-om-1.json", "OMSYSTEM", "OM-1", 4017, "OM System 0xD059 ShutterCount", std::nullopt},
        CounterCase{"olympus-e-m1-mark-iii.json", "OLYMPUS", "E-M1MarkIII", 16671, "Olympus 0xD059 ShutterCount",
                    std::nullopt}),
    [](const auto& param) {
        std::string name = param.param.body;
        name = name.substr(0, name.rfind('.'));
        for (auto& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

}  // namespace
}  // namespace frametick::ptpip::testing
