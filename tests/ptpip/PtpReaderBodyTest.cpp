// The PTP reader over the PTP/IP initiator on every emulated body, in every build tree
// that has the card reader (the sanitizer build too, which lacks libgphoto2): what
// each kind of body gives, the bytes a card reading takes, and, over loopback sockets
// to the emulator process, the reading's deadline against a body that drips.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "ChildProcess.h"
#include "PtpReaderFixture.h"
#include "SocketChannel.h"
#include "camera/StatusText.h"

namespace frametick::ptpip::testing {
namespace {

using namespace std::chrono_literals;

// Whatever the body, the reading ends, gives back what it opened, says why there is
// no count, and never sends the session operations the carrier owns.
class EveryBody : public ::testing::TestWithParam<std::filesystem::path> {};

// Reads each emulated file in-process and checks what has to hold for all of them, so the
// expectations come from the camera's own description and not from a table.
TEST_P(EveryBody, EndsGivesBackAndSaysWhyThereIsNoCount) {
    const auto camera = emulated(GetParam());
    ASSERT_TRUE(camera);
    const auto out = readInProcess(*camera);
    const json& r = out.reading;
    EXPECT_EQ(out.log->sessionOperationsRefused, 0);
    const auto history = r["status_history"].get<std::vector<std::string>>();
    // A body that refuses the session has none to close and gives no product name to compare, so
    // both checks are for the others. The disconnected status below is expected either way.
    if (!camera->refuseSession) {
        EXPECT_NE(std::find(history.begin(), history.end(), std::string(status::kSessionClosed)), history.end());
        // A PTP string carries at most 254 characters besides its zero, so a model of 300
        // characters is expected back as its first 254.
        EXPECT_EQ(r["product_name"], camera->model.substr(0, 254));
    }
    EXPECT_NE(std::find(history.begin(), history.end(), std::string(status::kDisconnected)), history.end());
    if (r["shutter_count"].is_null()) {
        // The reason may stand in the reading's own note or among the notes beside it. An EOS body
        // passes here without either.
        EXPECT_TRUE(r["note"].is_string() || !out.notes.empty() || camera->eos) << r;
        EXPECT_TRUE(r["count_source"].is_null());
    } else {
        // Count and source go together: a count names where it came from, and a missing count has
        // a null source.
        EXPECT_TRUE(r["count_source"].is_string()) << r;
    }
}

// The list of files is taken when the tests are registered, so a file that everyEmulatedFile()
// returns becomes a case without an edit here.
INSTANTIATE_TEST_SUITE_P(Emulated, EveryBody, ::testing::ValuesIn(everyEmulatedFile()),
                         [](const auto& param) { return caseNameOf(param.param); });

// What the Linux reader gives for these bodies (tests/ptpip/BodyReadingTest.cpp reads
// them through libgphoto2), here without it.
struct BodyCase {
    // File name within FRAMETICK_PTPIP_BODY_DIR; the test's name is made from it too.
    const char* body;
    const char* make;
    const char* serial;
    const char* owner;
    const char* artist;
    const char* copyright;
    // std::nullopt expects a null count, which is not the same as a count of 0.
    std::optional<std::uint64_t> count;
    const char* source;  // count_source; nullptr: null
    const char* taken;   // count_taken; nullptr: null
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it a
// failing case would show the struct's raw bytes, mostly pointers, instead of the body's name.
void PrintTo(const BodyCase& c, std::ostream* os) { *os << c.body; }

class KnownBody : public ::testing::TestWithParam<BodyCase> {};

// Compares one reading with its row of the table. A text the body lacks is expected as an empty
// string, not as null, so "" in a row is a real check.
TEST_P(KnownBody, GivesItsTextsCountAndSource) {
    const auto& c = GetParam();
    const auto camera = emulated(std::string(FRAMETICK_PTPIP_BODY_DIR) + "/" + c.body);
    ASSERT_TRUE(camera);
    // The reading is const, so each key looked up below has to be there: the const operator[] of
    // nlohmann::json does not add a missing key as null.
    const json r = readInProcess(*camera).reading;
    EXPECT_EQ(r["make"], c.make);
    EXPECT_EQ(r["serial_number"], c.serial);
    EXPECT_EQ(r["owner_name"], c.owner);
    EXPECT_EQ(r["artist_name"], c.artist);
    EXPECT_EQ(r["copyright"], c.copyright);
    if (c.count) EXPECT_EQ(r["shutter_count"], *c.count) << r;
    else EXPECT_TRUE(r["shutter_count"].is_null()) << r;
    // The null pointer is turned into a JSON null by hand, since json(c.source) would try to build
    // a string from it.
    EXPECT_EQ(r["count_source"], c.source ? json(c.source) : json(nullptr));
    EXPECT_EQ(r["count_taken"], c.taken ? json(c.taken) : json(nullptr));
}

// A count read off a photo on the card comes with the time it was taken; one from a device
// property has null there, and the empty card has neither count nor source. Case names come from
// the body's file name alone, so a body can stand in this list only once: GoogleTest refuses
// duplicate names.
INSTANTIATE_TEST_SUITE_P(
    Bodies, KnownBody,
    ::testing::Values(
        BodyCase{"fujifilm-x-t3.json", "FUJIFILM", "94A51234", "", "", "", 13531, "Fujifilm 0xD310 TotalShotCount",
                 nullptr},
        BodyCase{"fujifilm-gfx100-ii.json", "FUJIFILM", "3AB00321", "", "", "", 1363, "Fujifilm 0xD310 TotalShotCount", nullptr},
        // A Fujifilm's copyright is its own code; a Nikon code on it is no artist.
        BodyCase{"fujifilm-x-t4-copyright.json", "FUJIFILM", "9AQ51234", "", "", "J\u00fcrgen K.", 16127,
                 "Fujifilm 0xD310 TotalShotCount", nullptr},
        BodyCase{"om-system-om-1.json", "OMSYSTEM", "BJ7A01234", "", "", "", 4017, "OM System 0xD059 ShutterCount",
                 nullptr},
        BodyCase{"olympus-e-m1-mark-iii.json", "OLYMPUS", "BHV201234", "", "", "", 16671, "Olympus 0xD059 ShutterCount", nullptr},
        // Nikon's own artist and copyright; the standard 0x501E and 0x501F are not
        // taken, and characters past ASCII come as the characters they are.
        BodyCase{"nikon-d5300-texts.json", "Nikon Corporation", "0002567806", "", "Zo\u00eb Ng",
                 "\u00a9 2015 Zo\u00eb Ng", 7757,
                 "Nikon 0x00a7 ShutterCount in DSC_7757.JPG on the camera's card", "2015-02-13T13:51:35"},
        BodyCase{"nikon-d5300-card.json", "Nikon Corporation", "0002567806", "", "", "", 7757,
                 "Nikon 0x00a7 ShutterCount in DSC_7757.JPG on the camera's card", "2015-02-13T13:51:35"},
        BodyCase{"canon-eos-r5-card.json", "Canon Inc.", "023021000484", "", "", "", 12260,
                 "Canon 0x000d CameraInfo ShutterCount in IMG_0484.HIF on the camera's card",
                 "2021-02-18T19:54:47+00:00"},
        BodyCase{"nikon-d5300-empty-card.json", "Nikon Corporation", "0002567806", "", "", "", std::nullopt, nullptr,
                 nullptr}),
    [](const auto& param) { return caseNameOf(param.param.body); });

// Cards whose fault is not the note's first guess: the note names the real cause.
struct CardNoteCase {
    const char* body;  // under tests/ptpip
    const char* noteWords;
};

void PrintTo(const CardNoteCase& c, std::ostream* os) { *os << c.body; }

class CardNote : public ::testing::TestWithParam<CardNoteCase> {};

TEST_P(CardNote, NamesTheRealCause) {
    const auto camera = emulated(std::string(FRAMETICK_PTPIP_BODY_DIR) + "/../" + GetParam().body);
    ASSERT_TRUE(camera);
    const json r = readInProcess(*camera).reading;
    EXPECT_TRUE(r["shutter_count"].is_null()) << r;
    ASSERT_TRUE(r["note"].is_string()) << r;
    EXPECT_NE(r["note"].get<std::string>().find(GetParam().noteWords), std::string::npos) << r["note"];
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, CardNote,
    ::testing::Values(
        // DCIM inside its own 100NIKON: the folders hang from no top folder. Not
        // "The camera shows no card".
        CardNoteCase{"bodies/nikon-d5300-folders-loop.json",
                     "The folders on the camera's card loop, one inside another, so its photos cannot be found"},
        // A raw whose maker note lies past the 800 bytes the camera gives as its size.
        // Not "This body tells its shutter count neither over USB nor in its photos".
        CardNoteCase{"bodies/nikon-d5300-raw-size-understated.json",
                     "DSC_7757.DNG, is cut short: its metadata runs past the 800 bytes the camera gives as its size"},
        CardNoteCase{"bodies/nikon-d5300-size-lies.json", "DSC_7757.JPG, is cut short"}),
    [](const auto& param) { return caseNameOf(param.param.body); });

// The DeviceInfo's texts past ASCII as the characters they are: the make as the
// body names it, the fields in the SDK's 8-bit form (Windows-1252), where a character
// the code page lacks is '?', as the Windows program's own conversion gives it.
struct DeviceTextCase {
    const char* body;
    const char* make;
    const char* product;
    const char* firmware;
    const char* serial;
};

void PrintTo(const DeviceTextCase& c, std::ostream* os) { *os << c.body; }

class DeviceInfoTexts : public ::testing::TestWithParam<DeviceTextCase> {};

// Each text goes from the body file through the reader into the JSON reading, and is compared
// there as UTF-8.
TEST_P(DeviceInfoTexts, ComeAsTheirCharacters) {
    const auto& c = GetParam();
    const auto camera = emulated(std::string(FRAMETICK_PTPIP_BODY_DIR) + "/" + c.body);
    ASSERT_TRUE(camera);
    const json r = readInProcess(*camera).reading;
    EXPECT_EQ(r["make"], c.make);
    EXPECT_EQ(r["product_name"], c.product);
    // The one product text is expected in both fields, so model has to follow product_name.
    EXPECT_EQ(r["model"], c.product);
    EXPECT_EQ(r["firmware_version"], c.firmware);
    EXPECT_EQ(r["serial_number"], c.serial);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, DeviceInfoTexts,
    ::testing::Values(
        DeviceTextCase{"fujifilm-x-t4-device-texts.json", "FUJIFILM Soci\u00e9t\u00e9", "X-T4 \u00dc", "1.21 \u00a9",
                       "9AQ51234 ?"},
        DeviceTextCase{"nikon-d5300-texts.json", "Nikon Corporation", "D5300", "V1.00 \u00e9dition", "0002567806"}),
    [](const auto& param) { return caseNameOf(param.param.body); });

// The values are those PtpIpReadingTest.cpp expects of good.json through libgphoto2. A change to
// that scenario has to be carried into both tests.
TEST(EosBody, TellsItsCountAndTextsThroughItsEvents) {
    const auto camera = emulated(std::string(FRAMETICK_SCENARIO_DIR) + "/good.json");
    ASSERT_TRUE(camera);
    const json r = readInProcess(*camera).reading;
    EXPECT_EQ(r["make"], "Canon Inc.");
    EXPECT_EQ(r["product_name"], "Canon EOS 7D");
    EXPECT_EQ(r["serial_number"], "0580123456");
    EXPECT_EQ(r["firmware_version"], "2.0.3");
    EXPECT_EQ(r["owner_name"], "Ada Lovelace");
    EXPECT_EQ(r["artist_name"], "Ada L.");
    EXPECT_EQ(r["copyright"], "(c) 2026 Ada Lovelace");
    EXPECT_EQ(r["shutter_count"], 12345);
    EXPECT_EQ(r["count_source"], "Canon 0xD1AC ShutterCounter");
}

// The 25 MB photo: its head alone is read, at most 512 KiB of it, by cardcount's
// count and by the body's.
TEST(CardBytes, TheNewestOfA25MBPhotoIsReadByItsHeadAlone) {
    const auto camera = emulated(std::string(FRAMETICK_PTPIP_BODY_DIR) + "/nikon-d5300-card.json");
    ASSERT_TRUE(camera);
    const auto out = readInProcess(*camera);
    EXPECT_EQ(out.reading["shutter_count"], 7757);
    // Without this lower bound, a reading that took nothing off the card would meet the limit
    // below as well.
    EXPECT_GT(out.cardBytesRead, 0u);
    EXPECT_LE(out.cardBytesRead, 512u * 1024);
    // The body's tally of object bytes sent has to equal the reader's tally of bytes read, so no
    // photo data is fetched without being counted.
    EXPECT_EQ(out.objectBytesSent, out.cardBytesRead);
}

// The hostile bodies of HostileCameraTest.cpp, read in the same process: the note the
// Linux reader gives for each.
struct HostileCase {
    // Serves as the test's name and as part of the temporary file's name, so it has to be unique
    // and made of letters and digits.
    const char* name;
    const char* changes;  // merged into the card body of nikon-d5300-card.json
    const char* noteWords;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileBody : public ::testing::TestWithParam<HostileCase> {};

// Patches the good card body in memory, writes it out as a file for emulated() to load, and reads
// it. Each case therefore differs from a body known to give 7757 only by its changes.
TEST_P(HostileBody, EndsWithTheLinuxReadersNote) {
    const auto& c = GetParam();
    std::ifstream in(std::string(FRAMETICK_PTPIP_BODY_DIR) + "/nikon-d5300-card.json");
    json file = json::parse(in);
    // A JSON merge patch sets the keys it names and leaves the rest: {"partial_read_fault":
    // "one_byte"} changes that one key, and the card's contents stay as they were.
    file["body"].merge_patch(json::parse(c.changes));
    // Process id and case name keep cases that run at the same time in separate processes from
    // writing over each other's file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("frametick-hostile-" + std::to_string(::getpid()) + "-" + c.name + ".json");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // emulated() opens the file.
    std::ofstream(path) << file.dump();
    const auto camera = emulated(path);
    // Removed ahead of the assertion, which would leave the test and the file behind. This relies
    // on emulated() having finished with the file when it returns.
    std::filesystem::remove(path);
    ASSERT_TRUE(camera);
    const auto out = readInProcess(*camera);
    EXPECT_TRUE(out.reading["shutter_count"].is_null()) << out.reading;
    // Has to be an assertion that stops the test: get<std::string>() on the next line throws when
    // the note is not a string.
    ASSERT_TRUE(out.reading["note"].is_string()) << out.reading;
    EXPECT_NE(out.reading["note"].get<std::string>().find(c.noteWords), std::string::npos) << out.reading["note"];
    EXPECT_LE(out.objectBytesSent, 512u * 1024);
}

// The note tells the stage at which the reading broke off: a drop at open_session is a failed
// opening, drops at the three listing operations share one note, and a drop at get_partial_object
// names the photo. Surpluses of 16 bytes and of 64 KiB have to give the same words.
INSTANTIATE_TEST_SUITE_P(
    Bodies, HostileBody,
    ::testing::Values(
        HostileCase{"LongAnswerBy16Bytes", R"({"hostile": {"partial_extra": 16}})",
                    "The camera sent more than was asked for while DSC_7757.JPG was read off its card"},
        HostileCase{"LongAnswerBy64KiB", R"({"hostile": {"partial_extra": 65536}})",
                    "The camera sent more than was asked for while DSC_7757.JPG was read off its card"},
        HostileCase{"OneByteAtATime", R"({"partial_read_fault": "one_byte"})", "sent DSC_7757.JPG a few bytes at a time"},
        HostileCase{"DropAtOpenSession", R"({"hostile": {"drop_at": "open_session"}})",
                    "The connection to the camera failed while it was opened"},
        HostileCase{"DropAtGetStorageIds", R"({"hostile": {"drop_at": "get_storage_ids"}})",
                    "The camera stopped answering while its card was listed"},
        HostileCase{"DropAtGetObjectHandles", R"({"hostile": {"drop_at": "get_object_handles"}})",
                    "The camera stopped answering while its card was listed"},
        HostileCase{"DropAtGetObjectInfo", R"({"hostile": {"drop_at": "get_object_info"}})",
                    "The camera stopped answering while its card was listed"},
        HostileCase{"DropAtGetPartialObject", R"({"hostile": {"drop_at": "get_partial_object"}})",
                    "The camera stopped answering while DSC_7757.JPG was read off its card"},
        // 200 MiB of DeviceInfo: refused from its announcement, none of it held.
        HostileCase{"HugeDeviceInfo", R"({"hostile": {"device_info_padding": 209715200}})",
                    "The connection to the camera failed while it was opened"}),
    [](const auto& param) { return std::string(param.param.name); });

// Over loopback sockets to the emulator process, as a camera on the network.
class OverSockets : public ::testing::Test {
protected:
    // Starts the emulator on the file, or on a patched copy of it when changes are given, and
    // returns its port; 0 means that it printed no line in time, so callers check for that first.
    std::uint16_t startEmulator(const std::string& file, const std::string& changes = "") {
        std::string path = file;
        if (!changes.empty()) {
            std::ifstream in(file);
            json body = json::parse(in);
            body["body"].merge_patch(json::parse(changes));
            // The name holds only the process id, so a second start in the same test writes to the
            // same path, and the single written_ is enough for the clean-up.
            path = (std::filesystem::temp_directory_path() / ("frametick-reader-" + std::to_string(::getpid()) + ".json")).string();
            std::ofstream(path) << body.dump();
            written_ = path;
        }
        emulator_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{FRAMETICK_EMULATOR, "--scenario=" + path, "--fixtures=" FRAMETICK_PHOTO_FIXTURES,
                                     "--idle-timeout=30"},
            std::map<std::string, std::string>{});
        // The first line printed is taken as the port number. Waiting for it also keeps a test
        // from connecting before the emulator has said where.
        const auto line = emulator_->readLine(10s);
        if (!line) return 0;
        return static_cast<std::uint16_t>(std::stoi(*line));
    }
    // Runs after a failed assertion too. The emulator goes before the file it was started with,
    // and only a patched copy is deleted: written_ stays empty when a body file was used as it is.
    void TearDown() override {
        emulator_.reset();
        if (!written_.empty()) std::filesystem::remove(written_);
    }

    // Reads the one camera at this port through the device list, with the timeout as the reading's
    // deadline.
    static InProcessReading read(std::uint16_t port, std::chrono::seconds timeout) {
        PtpIpCamera camera;
        camera.entry = {"ptpip:127.0.0.1:" + std::to_string(port), "emulator", "", ""};
        // Opens two connections to the same port, the command channel first and the event channel
        // only if that worked. A camera without both counts as not connected, and the reason is
        // left in error.
        camera.connect = [port](std::string& error) -> std::optional<ChannelPair> {
            ChannelPair pair;
            pair.command = SocketChannel::connectLoopback(port, error);
            if (pair.command) pair.event = SocketChannel::connectLoopback(port, error);
            if (!pair.command || !pair.event) return std::nullopt;
            return pair;
        };
        ptp::PtpBackendOptions options;
        options.timeout = timeout;
        std::vector<PtpIpCamera> cameras{camera};
        return readList(std::make_unique<PtpIpDeviceList>(std::move(cameras)), options);
    }

    std::unique_ptr<ChildProcess> emulator_;
    std::string written_;
};

// The same body gives the same count over real sockets as it does in-process, within the same
// limit of bytes.
TEST_F(OverSockets, ACardBodyGivesItsCount) {
    const std::uint16_t port = startEmulator(std::string(FRAMETICK_PTPIP_BODY_DIR) + "/nikon-d5300-card.json");
    ASSERT_NE(port, 0);
    const auto out = read(port, 60s);
    EXPECT_EQ(out.reading["shutter_count"], 7757) << out.reading;
    EXPECT_LE(out.cardBytesRead, 512u * 1024);
}

TEST_F(OverSockets, ABodyThatDripsEndsAtTheDeadline) {
    // One round drips from the listing of the card, the other from the reading of the photo, so
    // the deadline is tried at both stages.
    for (const char* from : {"get_object_handles", "get_partial_object"}) {
        SCOPED_TRACE(from);
        const std::uint16_t port =
            startEmulator(std::string(FRAMETICK_PTPIP_BODY_DIR) + "/nikon-d5300-card.json",
                          std::string(R"({"hostile": {"drip_from": ")") + from + R"(", "drip_ms": 500}})");
        ASSERT_NE(port, 0);
        // Taken once the emulator is up, so its start does not count. The reading has 3 seconds,
        // and the bound of 20 leaves room for a slow machine while still catching a reading that
        // waits for the drip to end.
        const auto started = std::chrono::steady_clock::now();
        const auto out = read(port, 3s);
        EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
        EXPECT_TRUE(out.reading["shutter_count"].is_null()) << out.reading;
        EXPECT_NE(out.reading.value("note", "").find("The camera answered too slowly while"), std::string::npos)
            << out.reading["note"];
        // Ends this emulator before the next round rewrites the patched file and starts another.
        emulator_.reset();
    }
}

// Gets a port by starting an emulator and ending it again, so the number is one that was in use a
// moment ago and not a fixed one that another program might hold. Which body it runs does not
// matter, since nothing is read from it.
TEST_F(OverSockets, NothingListeningIsAFailedOpen) {
    std::uint16_t port = 0;
    {
        const std::uint16_t live = startEmulator(std::string(FRAMETICK_PTPIP_BODY_DIR) + "/om-system-om-1.json");
        ASSERT_NE(live, 0);
        port = live;
        emulator_.reset();  // gone: its port refuses now
    }
    const auto out = read(port, 5s);
    EXPECT_TRUE(out.reading["shutter_count"].is_null());
    EXPECT_NE(out.reading.value("note", "").find("went away before it could be opened"), std::string::npos)
        << out.reading["note"];
}

}  // namespace
}  // namespace frametick::ptpip::testing
