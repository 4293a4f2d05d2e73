// What a store is given: valid UTF-8 within the readers' bound, whatever came in.

#include <gtest/gtest.h>

#include <string>

#include "history/StorableText.h"

namespace frametick::history {
namespace {

const std::string kFffd = "\xEF\xBF\xBD";

struct Text {
    const char* name;
    std::string given;
    std::string stored;
};

const Text kTexts[] = {
    {"ascii_and_valid_sequences_kept", "Nikon \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\xB7", "Nikon \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\xB7"},
    {"a_stray_byte", "a\xFF" "b", "a" + kFffd + "b"},
    {"a_stray_continuation_byte", "a\x80" "b", "a" + kFffd + "b"},
    {"an_overlong_slash", "\xC0\xAF", kFffd + kFffd},
    {"an_overlong_three_byte_form", "\xE0\x80\xAF", kFffd + kFffd + kFffd},
    {"an_encoded_surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
    {"past_u10ffff", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
    {"a_lead_byte_past_f4", "\xF5\x80\x80\x80", kFffd + kFffd + kFffd + kFffd},
    {"a_sequence_cut_short_at_the_end", "ab\xE2\x82", "ab" + kFffd + kFffd},
    {"a_sequence_cut_short_by_ascii", "\xE2\x82" "c", kFffd + kFffd + "c"},
    {"nul_bytes_kept_as_characters", std::string("a\0b", 3), std::string("a\0b", 3)},
    {"cut_at_the_bound", std::string(5000, 'x'), std::string(4096, 'x')},
    {"cut_before_a_character_that_would_cross_it", std::string(4095, 'x') + "\xC3\xA9", std::string(4095, 'x')},
    {"cut_before_a_replacement_that_would_cross_it", std::string(4094, 'x') + "\xFF", std::string(4094, 'x')},
};

class Storable : public ::testing::TestWithParam<Text> {};

TEST_P(Storable, TextIsValidUtf8WithinTheBound) { EXPECT_EQ(storableText(GetParam().given), GetParam().stored); }

INSTANTIATE_TEST_SUITE_P(Texts, Storable, ::testing::ValuesIn(kTexts), [](const auto& p) { return std::string(p.param.name); });

TEST(StorableReading, EveryTextIsMadeStorable) {
    Reading r;
    for (std::string* text : {&r.make, &r.model, &r.serial, &r.origin, &r.countSource, &r.recordedAt, &r.readAt,
                              &r.firmwareVersion, &r.ownerName, &r.artistName, &r.copyright})
        *text = "\xFF";
    const Reading stored = storableReading(r);
    for (const std::string* text : {&stored.make, &stored.model, &stored.serial, &stored.origin, &stored.countSource,
                                    &stored.recordedAt, &stored.readAt, &stored.firmwareVersion, &stored.ownerName,
                                    &stored.artistName, &stored.copyright})
        EXPECT_EQ(*text, kFffd);
}

}  // namespace
}  // namespace frametick::history
