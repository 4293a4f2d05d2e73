// ObjectInfo's dates: what a camera writes, read into their fields; anything else,
// nothing.

#include <gtest/gtest.h>

#include "camera/ptp/PtpDate.h"

namespace frametick::ptp {
namespace {

TEST(PtpDate, DatesReadIntoTheirFieldsWithAnyZoneTheyName) {
    struct Case {
        std::string_view text;
        PtpDate date;
        std::int64_t secondsAsUtc;
    };
    const Case cases[]{
        {"20150213T135135", {2015, 2, 13, 13, 51, 35, std::nullopt}, 1423835495},
        {"20150213T135135.7", {2015, 2, 13, 13, 51, 35, std::nullopt}, 1423835495},
        {"20150213T135135.0+0100", {2015, 2, 13, 13, 51, 35, 60}, 1423835495},
        {"20150213T135135-0530", {2015, 2, 13, 13, 51, 35, -330}, 1423835495},
        {"20240229T000000Z", {2024, 2, 29, 0, 0, 0, 0}, 1709164800},
        {"20000229T120000", {2000, 2, 29, 12, 0, 0, std::nullopt}, 951825600},
        {"19691231T235959", {1969, 12, 31, 23, 59, 59, std::nullopt}, -1},
        {"19700101T000000", {1970, 1, 1, 0, 0, 0, std::nullopt}, 0},
    };
    for (const auto& c : cases) {
        const auto date = parsePtpDate(c.text);
        ASSERT_TRUE(date.has_value()) << c.text;
        EXPECT_EQ(*date, c.date) << c.text;
        EXPECT_EQ(date->secondsAsUtc(), c.secondsAsUtc) << c.text;
    }
}

TEST(PtpDate, AnythingElseIsNoDate) {
    for (std::string_view text : {
             "",                       // no date said
             "2015021",                // short
             "20150213 135135",        // no T
             "2015021AT135135",        // a letter in a number
             "20151301T000000",        // month 13
             "20150001T000000",        // month 0
             "20150431T000000",        // April 31
             "21000229T000000",        // 2100 is no leap year
             "20150200T000000",        // day 0
             "20150213T240000",        // hour 24
             "20150213T136000",        // minute 60
             "20150213T135161",        // second 61
             "20150213T135135.",       // tenths without their digit
             "20150213T135135+01",     // a zone cut short
             "20150213T135135+2400",   // a zone of 24 hours
             "20150213T135135X",       // an unknown zone
             "20150213T135135Z ",      // something after the zone
         })
        EXPECT_EQ(parsePtpDate(text), std::nullopt) << '"' << text << '"';
}

}  // namespace
}  // namespace frametick::ptp
