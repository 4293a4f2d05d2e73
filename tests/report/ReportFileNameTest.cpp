// The report's proposed file name, made from a camera's model and serial: outside
// texts that must not choose a folder, name a device or outgrow a file name.

#include <gtest/gtest.h>

#include <string>

#include "report/ReportFileName.h"

namespace frametick::app {
namespace {

TEST(ReservedWindowsName, DeviceNamesWhateverTheirCaseOrExtension) {
    struct Case {
        const char* name;
        bool reserved;
    };
    const Case cases[] = {
        {"CON", true}, {"con.html", true}, {"Nul.tar.gz", true}, {"NUL .html", true}, {"aux", true},
        {"PRN.txt", true}, {"COM1", true}, {"com9.html", true}, {"LPT3.html", true}, {"CONIN$", true},
        {"conout$.log", true}, {"COM\xC2\xB9.html", true},
        {"CONSOLE.html", false}, {"COM10.html", false}, {"NULL", false}, {"xCON.html", false},
        {"Canon EOS 7D 0580 2026-01-02.html", false}, {"", false}, {".html", false}, {"COM", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isReservedWindowsName(c.name), c.reserved) << c.name;
}

TEST(ProposedReportName, ModelSerialAndDateMadeSafe) {
    struct Case {
        const char* what;
        std::string model, serial, date, expected;
    };
    const Case cases[] = {
        {"plain", "Canon EOS 7D", "0580123456", "2026-12-15", "Canon EOS 7D 0580123456 2026-12-15.html"},
        {"separators", "../../etc/passwd", "a\\b", "2026-12-15", "_.._etc_passwd a_b 2026-12-15.html"},
        {"characters Windows refuses", "EOS<5D>:\"|?*", "1", "2026-12-15", "EOS_5D______ 1 2026-12-15.html"},
        {"controls", "EOS\r\n\x1b[2J7D", "\x7f" "1\xC2\x85", "2026-12-15", "EOS___[2J7D _1_ 2026-12-15.html"},
        {"bidirectional controls left out", "EOS \xE2\x80\xAE" "lmth.exe", "\xE2\x81\xA6" "42", "2026-12-15",
         "EOS lmth.exe 42 2026-12-15.html"},
        {"marks and unseen characters left out", "EOS\xE2\x80\x8B 7D\xE2\x80\x8E", "\xEF\xBB\xBF" "4\xC2\xAD" "2\xD8\x9C",
         "\xE2\x80\x8F" "2026\xE2\x81\xA0-12-15\xF3\xA0\x80\x81", "EOS 7D 42 2026-12-15.html"},
        {"bytes that are not UTF-8", "EOS\xff\xfe", "\xC3", "2026-12-15", "EOS__ _ 2026-12-15.html"},
        {"no serial", "NIKON D850", "", "2026-12-15", "NIKON D850 2026-12-15.html"},
        {"spaces and dots at the ends", "  ..hidden  ", " 12 . ", "2026-12-15", "hidden 12 2026-12-15.html"},
        {"runs of spaces made one", "EOS    7D", "1", "2026-12-15", "EOS 7D 1 2026-12-15.html"},
        {"nothing usable", "", "...", "", "Frametick report.html"},
        {"a device name", "NUL", "", "", "_NUL.html"},
        {"a device name before a dot", "con.x", "", "", "_con.x.html"},
        {"UTF-8 kept", "\xC3\x89OS 7D", "\xE2\x84\x96" "5", "2026-12-15", "\xC3\x89OS 7D \xE2\x84\x96" "5 2026-12-15.html"},
    };
    for (const auto& c : cases) EXPECT_EQ(proposedReportName(c.model, c.serial, c.date), c.expected) << c.what;
}

// 4 KiB serials, of one-byte and of multi-byte characters: cut to the bound, never
// inside a character, still ending in .html.
TEST(ProposedReportName, LongTextsAreCutAtACharacter) {
    std::string threeByte;
    while (threeByte.size() < 4096) threeByte += "\xE2\x82\xAC";  // €
    for (const std::string& serial : {std::string(4096, '7'), threeByte, "a" + threeByte}) {
        const std::string name = proposedReportName("Canon EOS 7D", serial, "2026-12-15");
        EXPECT_LE(name.size(), kMaxReportNameBytes);
        EXPECT_GT(name.size(), kMaxReportNameBytes - 4);
        ASSERT_TRUE(name.ends_with(".html")) << name;
        const std::string stem = name.substr(0, name.size() - 5);
        // The last character whole: a lead byte is followed by all its continuation bytes.
        std::size_t lead = stem.size() - 1;
        while (lead > 0 && (static_cast<unsigned char>(stem[lead]) & 0xC0) == 0x80) --lead;
        const auto first = static_cast<unsigned char>(stem[lead]);
        const std::size_t length = first < 0x80 ? 1 : first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
        EXPECT_EQ(stem.size() - lead, length) << name;
        EXPECT_TRUE(name.starts_with("Canon EOS 7D ")) << name;
    }
}

}  // namespace
}  // namespace frametick::app
