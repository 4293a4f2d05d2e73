// The SDK's 8-bit text as Windows-1252, both ways.

#include <gtest/gtest.h>

#include <string>

#include "camera/AnsiText.h"

namespace frametick {
namespace {

std::string byte(int b) { return std::string(1, static_cast<char>(b)); }

TEST(AnsiText, EveryByteSurvivesTheRoundTrip) {
    for (int b = 0; b < 256; ++b) {
        const std::string utf8 = ansiToUtf8(byte(b));
        EXPECT_EQ(utf8ToAnsi(utf8), byte(b)) << "byte " << b;
        const std::u16string utf16 = ansiToUtf16(byte(b));
        ASSERT_EQ(utf16.size(), 1u);
    }
    std::string all;
    for (int b = 0; b < 256; ++b) all += byte(b);
    EXPECT_EQ(utf8ToAnsi(ansiToUtf8(all)), all);
    EXPECT_EQ(ansiToUtf16(all).size(), 256u);
}

TEST(AnsiText, TheCodePagesOwnCharacters) {
    struct Case {
        int byte;
        char16_t unicode;
        std::string utf8;
    };
    for (const Case& c : {Case{0x41, u'A', "A"}, Case{0x80, u'\u20AC', "\u20AC"}, Case{0x8A, u'\u0160', "\u0160"},
                         Case{0x99, u'\u2122', "\u2122"}, Case{0x9F, u'\u0178', "\u0178"},
                         Case{0xA0, u'\u00A0', "\u00A0"}, Case{0xA9, u'\u00A9', "\u00A9"},
                         Case{0xFF, u'\u00FF', "\u00FF"}, Case{0x00, u'\0', std::string(1, '\0')}}) {
        EXPECT_EQ(ansiToUtf16(byte(c.byte)), std::u16string(1, c.unicode)) << c.byte;
        EXPECT_EQ(ansiToUtf8(byte(c.byte)), c.utf8) << c.byte;
    }
}

TEST(AnsiText, TheFiveUndefinedBytesMapToTheirOwnControlCodes) {
    for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        EXPECT_EQ(ansiToUtf16(byte(b)), std::u16string(1, static_cast<char16_t>(b))) << b;
        const std::string utf8{static_cast<char>(0xC2), static_cast<char>(b)};
        EXPECT_EQ(ansiToUtf8(byte(b)), utf8) << b;
        EXPECT_EQ(utf8ToAnsi(utf8), byte(b)) << b;
    }
}

TEST(AnsiText, RefusesWhatIsNotUtf8OrNotInTheCodePage) {
    for (const std::string& bad : {
             std::string("\x80"),              // a continuation byte alone
             std::string("\xC3"),              // cut short
             std::string("\xE2\x82"),          // cut short
             std::string("\xC0\x80"),          // overlong zero
             std::string("\xE0\x80\xA9"),      // overlong
             std::string("\xED\xA0\x80"),      // a surrogate
             std::string("\xF4\x90\x80\x80"),  // past U+10FFFF
             std::string("\xFF"),
             std::string("a\xC3("),
             std::string("\u0100"),             // Latin A with macron: not in the code page
             std::string("\u0080"),             // a C1 control Windows-1252 puts the euro in place of
             std::string("\u20AD"),
             std::string("\xF0\x9F\x93\xB7"),  // camera emoji
         }) {
        EXPECT_EQ(utf8ToAnsi(bad), std::nullopt) << "accepted a text of " << bad.size() << " bytes";
    }
    EXPECT_EQ(utf8ToAnsi(""), "");
}

TEST(AnsiText, OutsideTextsAlwaysGiveATextToShow) {
    struct Case {
        std::string utf8;
        std::string ansi;
    };
    for (const Case& c : {
             Case{"", ""},
             Case{"NIKON D850", "NIKON D850"},
             Case{"Jos\u00E9 M\u00FCller \u00A9 2019", "Jos\xE9 M\xFCller \xA9 2019"},
             Case{"\u20AC \u2122", "\x80 \x99"},
             Case{"\u0100", "?"},                                   // not in the code page
             Case{"a\xF0\x9F\x93\xB7" "b", "a?b"},               // one character, one '?'
             Case{"\u5199\u771F.jpg", "??.jpg"},                    // a Japanese file name
             Case{"Jos\xE9", "Jos\xE9"},                             // Latin-1, not UTF-8
             Case{"\xC3", "\xC3"},                                   // cut short: the byte as it is
             Case{"\xC0\x80x", "\xC0\x80x"},                        // overlong: byte by byte
             Case{"\xED\xA0\x80", "\xED\xA0\x80"},                 // a surrogate: byte by byte
             Case{std::string("a\0b", 3), std::string("a\0b", 3)},
         }) {
        EXPECT_EQ(utf8ToAnsiReplacing(c.utf8), c.ansi) << c.utf8;
    }
    // Bytes that are no UTF-8 pass through as they are.
    std::string all;
    for (int b = 0; b < 256; ++b) all += byte(b);
    EXPECT_EQ(utf8ToAnsiReplacing(all), all);
}

}  // namespace
}  // namespace frametick
