// The PTP reader (the WPD backend's core) against the Linux reader over libgphoto2 on
// the same emulated body: every body of tests/ptpip/bodies and every EOS scenario the
// emulator plays gives the same JSON through both, the six texts, the count, where it
// came from (a card photo's name and date among it), the wear and the note. Only the
// Linux reader runs as frametick-cli against the emulator process; the PTP reader
// reads an emulator of the same file in this process.

#include "PtpIpFixture.h"
#include "PtpReaderFixture.h"

namespace frametick::ptpip::testing {
namespace {

// A note without the words in parentheses, which quote the carrier's own error (what
// libgphoto2 calls a closed connection, what the initiator calls it).
json withoutCarrierWords(const json& note) {
    if (!note.is_string()) return note;
    std::string text = note.get<std::string>();
    for (auto open = text.find(" ("); open != std::string::npos; open = text.find(" (", open)) {
        const auto close = text.find(')', open);
        if (close == std::string::npos) break;
        text.erase(open, close + 1 - open);
    }
    return text;
}

class PtpReaderMatchesLinux : public PtpIpReading, public ::testing::WithParamInterface<std::filesystem::path> {};

TEST_P(PtpReaderMatchesLinux, SameJsonForTheSameBody) {
    const auto& file = GetParam();
    const auto camera = emulated(file);
    ASSERT_TRUE(camera);
    const std::uint16_t port = startEmulator(file.string(), {"--fixtures=" FRAMETICK_PHOTO_FIXTURES});
    ASSERT_NE(port, 0);
    ChildProcess::Outcome outcome;
    const json linux = readJson({"--port=" + ptpipPort(port)}, &outcome);
    ASSERT_TRUE(linux.is_object() && linux.contains("shutter_count")) << outcome.err;

    const auto ours = readInProcess(*camera);
    for (const auto& [key, value] : linux.items()) {
        if (key == "status_history") continue;
        if (key == "note") {
            EXPECT_EQ(withoutCarrierWords(ours.reading[key]), withoutCarrierWords(value)) << key;
            continue;
        }
        EXPECT_EQ(ours.reading.value(key, json("(missing)")), value) << key;
    }
    EXPECT_EQ(ours.reading.size(), linux.size()) << ours.reading;
    EXPECT_EQ(ours.reading["status_history"], linux["status_history"]);
    EXPECT_EQ(ours.log->sessionOperationsRefused, 0) << "the reader sent OpenSession or CloseSession itself";
}

INSTANTIATE_TEST_SUITE_P(EveryEmulatedBody, PtpReaderMatchesLinux, ::testing::ValuesIn(everyEmulatedFile()),
                         [](const auto& param) { return caseNameOf(param.param); });

}  // namespace
}  // namespace frametick::ptpip::testing
