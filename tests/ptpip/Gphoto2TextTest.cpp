// How the libgphoto2 SDK gets a camera's texts as their characters: the thread-local
// UTF-8 character set libgphoto2's driver opens its converter under, and each
// widget's text as it is handed over in the SDK's 8-bit form.

#include <gtest/gtest.h>
#include <langinfo.h>
#include <locale.h>

#include <string>
#include <thread>

#include "camera/gphoto2/Gphoto2Sdk.h"
#include "camera/gphoto2/ThreadUtf8Locale.h"

namespace frametick::gphoto2 {
namespace {

std::string threadCharacterSet() { return nl_langinfo(CODESET); }
std::string processLocale() { return setlocale(LC_ALL, nullptr); }

TEST(ThreadUtf8Locale, MakesOnlyThisThreadsCharacterSetUtf8WhileItLives) {
    const std::string before = threadCharacterSet();
    const std::string process = processLocale();
    ASSERT_NE(before, "UTF-8") << "the test process is expected to run in the C locale";
    std::string otherThread;
    {
        const ThreadUtf8Locale utf8;
        ASSERT_TRUE(utf8.active()) << kUtf8LocaleName << " is missing here";
        EXPECT_EQ(threadCharacterSet(), "UTF-8");
        EXPECT_EQ(processLocale(), process);
        std::thread([&] { otherThread = threadCharacterSet(); }).join();
    }
    EXPECT_EQ(otherThread, before) << "another thread saw the UTF-8 set";
    EXPECT_EQ(threadCharacterSet(), before);
    EXPECT_EQ(uselocale(locale_t{}), LC_GLOBAL_LOCALE);
    EXPECT_EQ(processLocale(), process);
}

TEST(ThreadUtf8Locale, GivesTheThreadBackTheLocaleItHadOfItsOwn) {
    const locale_t own = newlocale(LC_ALL_MASK, "C", locale_t{});
    ASSERT_NE(own, locale_t{});
    const locale_t global = uselocale(own);
    {
        const ThreadUtf8Locale utf8;
        EXPECT_TRUE(utf8.active());
        EXPECT_EQ(threadCharacterSet(), "UTF-8");
    }
    EXPECT_EQ(uselocale(locale_t{}), own);
    EXPECT_EQ(threadCharacterSet(), "ANSI_X3.4-1968");
    uselocale(global);
    freelocale(own);
}

TEST(ThreadUtf8Locale, ALocaleTheSystemLacksLeavesTheThreadAsItWas) {
    const std::string before = threadCharacterSet();
    {
        const ThreadUtf8Locale missing("xx_XX.no-such-set");
        EXPECT_FALSE(missing.active());
        EXPECT_EQ(threadCharacterSet(), before);
        EXPECT_EQ(uselocale(locale_t{}), LC_GLOBAL_LOCALE);
    }
    EXPECT_EQ(threadCharacterSet(), before);
    EXPECT_EQ(uselocale(locale_t{}), LC_GLOBAL_LOCALE);
}

struct TextCase {
    const char* what;
    const char* widget;
    bool canon;
    std::string given;     // as libgphoto2 gives it
    std::string expected;  // as the SDK hands it over
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.what; }

class WidgetText : public ::testing::TestWithParam<TextCase> {};

TEST_P(WidgetText, IsHandedOverInTheSdksEightBitForm) {
    const auto& c = GetParam();
    EXPECT_EQ(sdkText(c.given, c.widget, c.canon), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Widgets, WidgetText,
    ::testing::Values(
        // PTP strings, which libgphoto2 converts to UTF-8.
        TextCase{"model", "cameramodel", false, "X-T4 \u00dc", "X-T4 \xdc"},
        TextCase{"canon_model", "cameramodel", true, "EOS \u00a9", "EOS \xa9"},
        TextCase{"canon_device_serial", "serialnumber", true, "\u00c4-\u20ac", "\xc4-\x80"},
        TextCase{"version_past_the_code_page", "deviceversion", false, "1.21 \u03a9", "1.21 ?"},
        TextCase{"nikon_copyright", "copyright", false, "\u00a9 2015 Zo\u00eb", "\xa9 2015 Zo\xeb"},
        TextCase{"fujifilm_ascii", "copyright", false, "J. K.", "J. K."},
        // Where C.UTF-8 is missing, a Latin-1 locale's bytes are taken as their own.
        TextCase{"latin1_locale_bytes", "deviceversion", false, "J\xfcrgen", "J\xfcrgen"},
        // A Canon's settings: the camera's own bytes, UTF-8 or not.
        TextCase{"canon_copyright", "copyright", true, "\xa9 2026", "\xa9 2026"},
        TextCase{"canon_owner_utf8_bytes", "ownername", true, "J\xc3\xbcrgen", "J\xc3\xbcrgen"},
        TextCase{"canon_body_serial", "eosserialnumber", true, "\xc4\xd6", "\xc4\xd6"}),
    [](const auto& param) { return std::string(param.param.what); });

}  // namespace
}  // namespace frametick::gphoto2
