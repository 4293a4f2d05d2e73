// Which maker a body is, by the name it gives or, without one, by the vendor
// extension only that maker's bodies send; and that only the maker's own counter is
// ever read on it.

#include <gtest/gtest.h>

#include "camera/ptp/MakerCounters.h"

namespace frametick::ptp {
namespace {

TEST(PtpMakerCounters, TheNameDecidesAndTheVendorExtensionStandsInForAMissingOne) {
    struct Case {
        std::string_view manufacturer;
        std::uint32_t extension;
        std::string_view maker;  // empty: no maker
        const MakerCounter* counter;
    };
    const Case cases[]{
        {"Canon Inc.", vendor_extension::kCanon, "Canon", &kCanonCounter},
        {"", vendor_extension::kCanon, "Canon", &kCanonCounter},
        {"   ", vendor_extension::kFujifilm, "Fujifilm", &kFujifilmCounter},
        {"", vendor_extension::kNikon, "Nikon", nullptr},
        {"", vendor_extension::kSony, "Sony", nullptr},
        // A name wins over another maker's extension: Nikon's 0xD310 is no count.
        {"Nikon Corporation", vendor_extension::kFujifilm, "Nikon", nullptr},
        {"OMSYSTEM", vendor_extension::kMicrosoft, "OM System", &kOmSystemCounter},
        {"OLYMPUS", vendor_extension::kMicrosoft, "Olympus", &kOlympusCounter},
        // Microsoft's extension is sent by many makers' bodies: it names none.
        {"", vendor_extension::kMicrosoft, "", nullptr},
        {"", vendor_extension::kNone, "", nullptr},
        {"Hasselblad", vendor_extension::kCanon, "", nullptr},
    };
    for (const auto& c : cases) {
        const MakerName* row = makerOf(c.manufacturer, c.extension);
        SCOPED_TRACE(std::string(c.manufacturer) + " / " + std::to_string(c.extension));
        if (c.maker.empty()) {
            EXPECT_EQ(row, nullptr);
            continue;
        }
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->maker, c.maker);
        EXPECT_EQ(row->counter, c.counter);
    }
}

// Each extension of the table belongs to one maker: otherwise the fallback would pick
// whichever row came first.
TEST(PtpMakerCounters, NoVendorExtensionNamesTwoMakers) {
    for (const auto& a : kMakerNames)
        for (const auto& b : kMakerNames)
            if (a.vendorExtension != vendor_extension::kNone && a.vendorExtension == b.vendorExtension) {
                EXPECT_EQ(a.maker, b.maker) << a.vendorExtension;
            }
}

}  // namespace
}  // namespace frametick::ptp
