// The command-line reader end to end, over scenario files.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <string_view>

#include <nlohmann/json.hpp>

#include "CliRunner.h"
#include "camera/SdkOperation.h"

namespace frametick::test {
namespace {

namespace fs = std::filesystem;
const fs::path kScenarios = FRAMETICK_SCENARIOS;

// A file that cannot be opened gives an empty string rather than an error, so callers must check
// for emptiness where the file has to exist.
std::string slurp(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// Shared by the JSON history check and the plain stderr check. Both compare whole lists, so order,
// count and spelling all matter, and the last text is also the final "status" of a good run.
const std::vector<std::string> kGoodRun{
    "Initializing Canon EDSDK Ok!", "Getting Camera List...", "Camera Found...",        "Connecting to Camera",
    "Camera Connected...",          "Camera Session Closed",  "Camera Disconnected Ok", "Shutter Count Done!"};

// Every scenario file has the reading it must give, checked by hand once.
class ScenarioOutput : public testing::TestWithParam<std::string> {};

// Runs once per scenario file. The output is compared as bytes, so member order, spacing and the
// final line end are part of what is tested, not just the values.
TEST_P(ScenarioOutput, JsonMatchesTheExpectedReadingAndExitStatusSaysWhetherTheCountWasRead) {
    const auto file = kScenarios / GetParam();
    const auto result = runCli({"--virtual-camera=" + file.string(), "--json"});
    const std::string expected = slurp(kScenarios / "expected" / GetParam());
    // A new scenario without its counterpart under expected/ reads as empty and stops here, before
    // an empty output could match it.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(result.out, expected);
    EXPECT_EQ(result.err, "");
    const auto reading = nlohmann::json::parse(result.out);
    // Only a null count means failure. A count of 0 is a number, so that reading still has to exit
    // with 0.
    EXPECT_EQ(result.exitCode, reading["shutter_count"].is_null() ? 1 : 0);
}

// The listing does not descend, and the "expected" directory has no .json extension, so the
// expected readings are not taken for scenarios. Dropping a new .json file into the directory is
// enough to add a test.
std::vector<std::string> scenarioFiles() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kScenarios))
        if (entry.path().extension() == ".json") names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting keeps the test order the same from one machine to
    // the next.
    std::sort(names.begin(), names.end());
    return names;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ScenarioOutput, testing::ValuesIn(scenarioFiles()),
                         [](const auto& p) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so zero-count.json becomes zero_count. Two files that differ
                             // only in punctuation would end up with the same name, which
                             // GoogleTest refuses.
                             std::string name = fs::path(p.param).stem().string();
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST(BuiltinCamera, JsonHasEveryFieldAndTheEightStatusTextsOfAGoodRun) {
    const auto result = runCli({"--virtual-camera", "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto reading = nlohmann::json::parse(result.out);
    // at() throws on a missing key, so the loop checks that each member is there as well as that
    // it is not an empty text. The count is a number and would differ from "" anyway; its type is
    // checked separately below.
    for (const char* key : {"product_name", "serial_number", "firmware_version", "shutter_count", "owner_name",
                            "artist_name", "copyright"})
        EXPECT_NE(reading.at(key), "") << key;
    // The JSON parser stores a non-negative integer as unsigned, so this rules out null, text, a
    // fraction and a negative count in one check.
    EXPECT_TRUE(reading["shutter_count"].is_number_unsigned()) << reading["shutter_count"];
    EXPECT_EQ(reading["owner_name"], "Virtual camera");
    EXPECT_EQ(reading["source"], "camera");
    EXPECT_EQ(reading["count_source"], "Canon shutter counter over USB");
    EXPECT_TRUE(reading["count_taken"].is_null());
    EXPECT_EQ(reading["status"], "Shutter Count Done!");
    EXPECT_EQ(reading["status_history"].get<std::vector<std::string>>(), kGoodRun);
}

// Both streams are compared line by line in full, so an extra line fails too. The padding before
// each colon differs per label and is part of the expected text, and an empty owner still prints
// its label with the trailing space. The wear is 4242 / 100,000 = 4.242 %, shown as 4.2%.
TEST(PlainOutput, StatusTextsGoToStderrAsSetAndFieldsToStdoutWithTheirLabels) {
    const auto result = runCli({"--virtual-camera=" + (kScenarios / "oversize.json").string()});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(lines(result.err), kGoodRun);
    EXPECT_EQ(lines(result.out), (std::vector<std::string>{
                                     "Product Name        : Canon EOS 50D",
                                     "Serial Number        : 3131313131",
                                     "Firmware Version   : 1.0.8",
                                     "Frameticker     : 4242",
                                     "Wear: 4.2% of 100,000 rated (source: press-quoting-maker)",
                                     "Owner Name          : ",
                                     "Artist Name            : Just fits",
                                     "Copyright               : C",
                                     "Count from: Canon shutter counter over USB",
                                 }));
}

// The wear against the body's rated shutter life: in JSON as the rating with its
// source and the share, in plain output as one line under the count; nothing claimed
// for a body the table lacks or a count that is no count.
struct WearCase {
    const char* scenario;
    // Empty when the rating must be null in the JSON; sourceKind is then not looked at and may be
    // nullptr.
    std::optional<std::uint32_t> actuations;
    const char* sourceKind;
    // Separate from actuations because a body can have a rating while its count gives no share:
    // null-value-pointer.json expects 300000 actuations but no percentage and no line.
    std::optional<double> percent;
    const char* plainLine;  // nullptr: no line
};

// GoogleTest finds this by argument lookup and prints the scenario name for a failing parameter.
// Without it the struct would be shown as raw bytes.
void PrintTo(const WearCase& c, std::ostream* os) { *os << c.scenario; }

class Wear : public testing::TestWithParam<WearCase> {};

// Runs the reader twice on the same scenario, once as JSON and once plain, so the two forms are
// held to the same expected case.
TEST_P(Wear, JsonCarriesTheRatingAndTheShareAndPlainOutputOneLineUnderTheCount) {
    const auto& c = GetParam();
    const auto scenario = (kScenarios / c.scenario).string();
    const auto reading = nlohmann::json::parse(runCli({"--virtual-camera=" + scenario, "--json"}).out);
    const auto& rated = reading.at("rated_shutter_life");
    if (c.actuations) {
        EXPECT_EQ(rated.at("actuations"), *c.actuations);
        EXPECT_EQ(rated.at("source_kind"), c.sourceKind);
        // Only the start of the address is checked, so a rating's source can be replaced without
        // touching the table of cases.
        EXPECT_TRUE(rated.at("source_url").get<std::string>().starts_with("http")) << rated;
    } else {
        EXPECT_TRUE(rated.is_null()) << rated;
    }
    const auto& percent = reading.at("wear_percent");
    if (c.percent) {
        // A share of zero must be written as 0.0, not 0, because an integer fails here. The exact
        // comparison that follows works since the one-decimal text and the literal, such as 32.1,
        // parse to the same double.
        ASSERT_TRUE(percent.is_number_float()) << percent;
        EXPECT_EQ(percent.get<double>(), *c.percent);
    } else {
        EXPECT_TRUE(percent.is_null()) << percent;
    }

    const auto plain = lines(runCli({"--virtual-camera=" + scenario}).out);
    const auto count = std::find_if(plain.begin(), plain.end(), [](const auto& l) { return l.starts_with("Frameticker"); });
    // Stops the test before count + 1 is formed: stepping past end() would be undefined if the
    // count line were missing.
    ASSERT_NE(count, plain.end());
    // Counted over the whole output, so a second wear line, or one printed somewhere other than
    // under the count, is caught as well.
    const auto wearLines = std::count_if(plain.begin(), plain.end(), [](const auto& l) { return l.starts_with("Wear:"); });
    if (c.plainLine) {
        ASSERT_NE(count + 1, plain.end());
        EXPECT_EQ(*(count + 1), c.plainLine);
        EXPECT_EQ(wearLines, 1);
    } else {
        EXPECT_EQ(wearLines, 0);
    }
}

// The three rated cases with a percentage cover the range: an ordinary share, one past the rating
// that must not be capped at 100 (130.9), and a count of zero, which still gets its 0.0% line. The
// remaining cases expect no wear line at all.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, Wear,
    testing::Values(
        WearCase{"worn-body.json", 150000, "press-quoting-maker", 32.1,
                 "Wear: 32.1% of 150,000 rated (source: press-quoting-maker)"},
        WearCase{"past-rated-life.json", 400000, "press-quoting-maker", 130.9,
                 "Wear: 130.9% of 400,000 rated (source: press-quoting-maker)"},
        WearCase{"zero-count.json", 150000, "retailer", 0.0, "Wear: 0.0% of 150,000 rated (source: retailer)"},
        // Listed, but the reading gave no count, or one past bit 31 that shows negative.
        WearCase{"null-value-pointer.json", 300000, "review", std::nullopt, nullptr},
        WearCase{"bit31-count.json", 150000, "retailer", std::nullopt, nullptr},
        // Not listed.
        WearCase{"no-owner-artist-copyright.json", std::nullopt, nullptr, std::nullopt, nullptr},
        WearCase{"unterminated.json", std::nullopt, nullptr, std::nullopt, nullptr},
        // No camera: no product name.
        WearCase{"no-camera.json", std::nullopt, nullptr, std::nullopt, nullptr}),
    [](const auto& p) {
        std::string name = fs::path(p.param.scenario).stem().string();
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(PlainOutput, AFailedReadingExitsWithOne) {
    const auto result = runCli({"--virtual-camera=" + (kScenarios / "no-camera.json").string()});
    EXPECT_EQ(result.exitCode, 1);
    // back() needs at least one line on stderr. Only the last status text is checked here, as it
    // is the one that tells why the reading failed.
    EXPECT_EQ(lines(result.err).back(), "Error Connecting Camera");
}

TEST(Trace, EveryCallIsOneLineWithOrdinalRoleArgumentsAndResult) {
    const auto result = runCli({"--virtual-camera=" + (kScenarios / "session-refused.json").string(), "--trace", "--json"});
    EXPECT_EQ(result.exitCode, 1);
    // Groups are the ordinal, the role, the arguments and the result as eight lowercase hex
    // digits. regex_match needs the whole line to fit, so any status text or other message on
    // stderr fails the test; with --json only trace lines may appear there.
    const std::regex call(R"(sdk (\d+) ([a-z_]+)\((.*)\) -> 0x([0-9a-f]{8}))");
    std::vector<std::string> roles;
    for (const auto& line : lines(result.err)) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, call)) << line;
        // Maps the printed role back to the operation, which ties the trace to the table in
        // SdkOperation.h. The assertion must come before *op is used, as an unknown role yields
        // nothing to dereference.
        const auto op = operationByRole(m[2].str());
        ASSERT_TRUE(op) << line;
        // The ordinal belongs to the operation and is not a running line number: the six
        // get_property_size lines all have to carry the same one.
        EXPECT_EQ(std::stoi(m[1].str()), operationInfo(*op).ordinal) << line;
        if (m[2] == "open_session") {
            EXPECT_EQ(m[4].str(), "000000c0");  // the scenario's refusal
        }
        // Roles are kept in the order of the lines, so the comparison below checks the sequence of
        // calls and how often each is made, not merely which ones occur.
        roles.push_back(m[2].str());
    }
    // Refused session: the six reads are still made, nothing is closed, everything is given back.
    EXPECT_EQ(roles, (std::vector<std::string>{
                         "initialize", "get_camera_list", "get_child_count", "get_child", "open_session",
                         "get_property_size", "get_property_size", "get_property_size", "get_property_size",
                         "get_property_size", "get_property_size", "release", "release", "terminate"}));
}

struct UsageCase {
    // Becomes the test name, so it has to be unique and made of letters, digits and underscores
    // only.
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class Usage : public testing::TestWithParam<UsageCase> {};

// Exit status 2 sets a wrong command line apart from a reading that failed, which gives 1.
// Standard output must stay empty, so a program reading the JSON gets nothing rather than a
// partial result.
TEST_P(Usage, ExitsWithTwoAndSaysWhatIsWrong) {
    const auto result = runCli(GetParam().args);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
}

// The timeout cases sit just outside both ends of the range: 0 is below 1, and 86401 is one second
// more than a day (24 * 3600 = 86400). They also cover both spellings, with a space and with "=".
// The listing is tried both before and after the other option, so the refusal cannot depend on
// order.
INSTANTIATE_TEST_SUITE_P(Options, Usage,
                         testing::Values(UsageCase{"UnknownOption", {"--frobnicate"}, "unknown option '--frobnicate'"},
                                         UsageCase{"EmptyScenario", {"--virtual-camera="}, "needs a scenario file"},
                                         UsageCase{"EmptyPort", {"--port="}, "--port needs a port"},
                                         UsageCase{"TimeoutWithoutSeconds", {"--timeout"}, "--timeout needs a number"},
                                         UsageCase{"TimeoutZero", {"--timeout", "0"}, "from 1 to 86400, not '0'"},
                                         UsageCase{"TimeoutPastADay", {"--timeout=86401"}, "not '86401'"},
                                         UsageCase{"TimeoutNotANumber", {"--timeout", "10s"}, "not '10s'"},
                                         UsageCase{"ListCamerasWithPort",
                                                   {"--list-cameras", "--port=usb:1,2"},
                                                   "--list-cameras takes no other option"},
                                         UsageCase{"ListCamerasAsJson", {"--list-cameras", "--json"},
                                                   "--list-cameras takes no other option"},
                                         UsageCase{"ListCamerasWithVirtualCamera",
                                                   {"--virtual-camera", "--list-cameras"},
                                                   "--list-cameras takes no other option"},
                                         UsageCase{"WindowsPortOnLinux", {"--port=wpd:1"}, "on Windows only"},
                                         UsageCase{"MissingFile",
                                                   {"--virtual-camera=/nonexistent/scenario.json"},
                                                   "/nonexistent/scenario.json: cannot be opened"}),
                         [](const auto& p) { return std::string(p.param.name); });

// Without the camera driver libgphoto2 cannot look, and a build without a camera
// library has nothing to look with: the listing says so and finds none.
#ifdef FRAMETICK_CLI_HAS_GPHOTO2
constexpr std::string_view kCannotList = "cannot load libgphoto2's camera driver";
#else
// The text depends on how the reader was built, so the test needs the same
// FRAMETICK_CLI_HAS_GPHOTO2 setting as the program it runs.
constexpr std::string_view kCannotList = "this build has no camera SDK";
#endif
TEST(Options, ListCamerasWithoutTheDriverSaysWhyAndExitsWithOne) {
    // The wrapper puts env in front of the reader, so CAMLIBS is set for that child alone and the
    // other tests keep their environment.
    const auto result = runCli({"env", "CAMLIBS=/nonexistent/camlibs"}, {"--list-cameras"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(kCannotList), std::string::npos) << result.err;
}

TEST(Options, HelpAndVersionExitWithZero) {
    const auto help = runCli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // Looks for the names only, so the help can be reworded freely, but a dropped option is
    // noticed.
    for (const char* option : {"--virtual-camera", "--port", "--timeout", "--list-cameras", "--json", "--trace", "--version"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    const auto version = runCli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // The whole output including the line end is compared, so this line has to change together
    // with the program's version.
    EXPECT_EQ(version.out, "frametick-cli 1.0.0.2\n");
}

// A malformed scenario file is a usage error naming the file, the position and the problem.
struct MalformedCase {
    const char* name;
    const char* content;
    // Every fragment must occur in the message, in any order; usually one gives the place and
    // another the problem.
    std::vector<const char*> mentions;
};

void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

class MalformedScenario : public testing::TestWithParam<MalformedCase> {};

// Checks the refusal from outside: exit status 2, nothing on standard output, and a message
// holding the file's path followed by a colon and each expected fragment.
TEST_P(MalformedScenario, IsRefusedWithWhereAndWhat) {
    const auto path = fs::temp_directory_path() / ("frametick-malformed-" + std::string(GetParam().name) + ".json");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the reader opens it. Binary mode keeps the bytes as given.
    std::ofstream(path, std::ios::binary) << GetParam().content;
    const auto result = runCli({"--virtual-camera=" + path.string(), "--json"});
    // Removed before the checks, so a failed expectation does not leave the file behind.
    fs::remove(path);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(path.string() + ": "), std::string::npos) << result.err;
    for (const char* mention : GetParam().mentions)
        EXPECT_NE(result.err.find(mention), std::string::npos) << "missing '" << mention << "' in " << result.err;
}

// Places are JSON pointers, so /cameras/0/shutter is member "shutter" of the first camera.
// "Truncated" is 13 characters long and the error is reported just past them, at column 14.
// 4294967296 is 2^32, the first value that no longer fits 32 unsigned bits. "OutsideCodePage"
// holds valid UTF-8, so it is the conversion to Windows-1252 that has to refuse it, not the JSON
// parser.
INSTANTIATE_TEST_SUITE_P(
    Files, MalformedScenario,
    testing::Values(
        MalformedCase{"Truncated", "{\"cameras\": [", {"malformed JSON", "line 1, column 14"}},
        MalformedCase{"Empty", "", {"malformed JSON"}},
        MalformedCase{"NotAnObject", "[1, 2]", {"at /:", "expected an object"}},
        MalformedCase{"UnknownTopMember", "{\"camera\": []}", {"/camera", "unknown member"}},
        MalformedCase{"UnknownCameraMember", "{\"cameras\": [{\"shutter\": 1}]}", {"/cameras/0/shutter", "unknown member"}},
        MalformedCase{"CountAsString", "{\"cameras\": [{\"shutter_count\": \"12\"}]}",
                      {"/cameras/0/shutter_count", "expected an integer"}},
        MalformedCase{"CountTooLarge", "{\"cameras\": [{\"shutter_count\": 4294967296}]}",
                      {"/cameras/0/shutter_count", "out of range"}},
        MalformedCase{"CountAsFloat", "{\"cameras\": [{\"shutter_count\": 1.5}]}", {"expected an integer"}},
        MalformedCase{"PropertyKey", "{\"cameras\": [{\"properties\": {\"two\": \"x\"}}]}",
                      {"/cameras/0/properties/two", "not a decimal number"}},
        MalformedCase{"TextWithoutSize", "{\"cameras\": [{\"properties\": {\"2\": {\"text\": \"x\"}}}]}",
                      {"/cameras/0/properties/2"}},
        MalformedCase{"UnknownRole", "{\"results\": {\"open\": 1}}", {"/results/open", "unknown operation"}},
        MalformedCase{"OutsideCodePage", "{\"cameras\": [{\"properties\": {\"4\": \"\xE6\xBC\xA2\"}}]}",
                      {"/cameras/0/properties/4", "Windows-1252"}},
        MalformedCase{"BadHalf", "{\"cameras\": [{\"cache\": {\"half\": \"middle\"}}]}",
                      {"/cameras/0/cache/half", "\"low\" or \"high\""}},
        MalformedCase{"RecordWithoutCode", "{\"cameras\": [{\"cache\": {\"records\": [{\"value\": 1}]}}]}",
                      {"/cameras/0/cache/records/0", "\"code\""}}),
    [](const auto& p) { return std::string(p.param.name); });

// Each input that once aborted, hung or ate gigabytes gives a usage error naming
// the problem, and nothing on the terminal that could drive it.
struct BadInputCase {
    // Used both as the test name and as part of the temporary directory's name, so it has to be
    // unique and fit for both.
    const char* name;
    // Makes what the case needs in `dir`; returns the option to give.
    std::function<std::string(const fs::path& dir)> option;
    const char* message;
};

void PrintTo(const BadInputCase& c, std::ostream* os) { *os << c.name; }

// Writes the text in binary and by its full length, so an embedded zero byte reaches the file. The
// stream closes at the end of its statement, before the option is returned and the reader started.
std::string scenarioWith(const fs::path& dir, const std::string& content) {
    const auto path = dir / "scenario.json";
    std::ofstream(path, std::ios::binary) << content;
    return "--virtual-camera=" + path.string();
}

// Joins n copies with commas: manyOf("{}", 3) gives {},{},{} and n = 0 gives an empty text. The
// reserve allows one comma per item, so three million "{}" need (2 + 1) * 3,000,000 = 9,000,000
// bytes in a single allocation.
std::string manyOf(const std::string& item, std::size_t n) {
    std::string out;
    out.reserve((item.size() + 1) * n);
    for (std::size_t i = 0; i < n; ++i) out += (i ? "," : "") + item;
    return out;
}

constexpr const char* kPortForms = "give usb:BUS,DEV (decimal numbers) or ptpip:HOST[:PORT[:PORT]]";

// The value is captured by copy because the returned function runs long after this parameter is
// gone. The directory is ignored, as a port needs no file.
std::function<std::string(const fs::path&)> port(std::string value) {
    return [value](const fs::path&) { return "--port=" + value; };
}

// The options are functions, so files are made only when a test runs, inside its own directory.
// "ZeroByte" passes the length 45 because a plain literal would end at the zero; 33 characters
// come before it, which puts it at column 34. The three million cameras take about 9 MB, below the
// 16 MiB file limit, so it is the limit on values that has to stop them.
const std::vector<BadInputCase> kBadInputs{
    {"NumberPastDouble", [](const fs::path& d) { return scenarioWith(d, R"({"cameras":[{"shutter_count":1e400}]})"); },
     "at /cameras/0/shutter_count: number out of range"},
    {"BareNumberPastDouble", [](const fs::path& d) { return scenarioWith(d, "1e400"); }, "at /: number out of range"},
    {"ZeroByte",
     [](const fs::path& d) { return scenarioWith(d, std::string("{\"cameras\":[{\"shutter_count\":5}]}\0 garbage {{{", 45)); },
     "a zero byte at line 1, column 34"},
    {"ControlCharactersInKey", [](const fs::path& d) { return scenarioWith(d, R"({"cameras":[{"\u001b[31mRED":1}]})"); },
     "unknown member \"\\u001b[31mRED\""},
    {"SizesPastTheTextBudget",
     [](const fs::path& d) {
         // Builds a file of only about 100 KB whose declared sizes add up to 3000 * 1 MiB, far
         // past the 4 MiB budget. The check therefore has to go by the sizes asked for, not by the
         // length of the file or the empty texts.
         std::string properties;
         for (int i = 0; i < 3000; ++i) properties += (i ? ",\"" : "\"") + std::to_string(i) + R"(":{"text":"","size":1048576})";
         return scenarioWith(d, "{\"cameras\":[{\"properties\":{" + properties + "}}]}");
     },
     "at most 4 MiB of property texts"},
    {"ThreeMillionCameras", [](const fs::path& d) { return scenarioWith(d, "{\"cameras\":[" + manyOf("{}", 3000000) + "]}"); },
     "at most 262144 JSON values"},
    {"Directory", [](const fs::path& d) { return "--virtual-camera=" + d.string(); }, "is a directory"},
    {"FifoWithoutWriter",
     [](const fs::path& d) {
         // A plain blocking open of a FIFO for reading waits until someone opens it for writing,
         // which nobody does here. The reader has to look at the file type first, or only the
         // 120-second timeout would end the run.
         const auto fifo = d / "fifo.json";
         ::mkfifo(fifo.c_str(), 0600);
         return "--virtual-camera=" + fifo.string();
     },
     "is a FIFO"},
    {"DevZero", [](const fs::path&) { return std::string("--virtual-camera=/dev/zero"); }, "is a character device"},
    {"PastSixteenMebibytes",
     [](const fs::path& d) {
         // The file must exist before resize_file can grow it. The size is 16 * 1,048,576 + 1 =
         // 16,777,217 bytes, one past the limit, reached without writing any content.
         const auto big = d / "big.json";
         std::ofstream(big).close();
         fs::resize_file(big, (16u << 20) + 1);
         return "--virtual-camera=" + big.string();
     },
     "is larger than a scenario file may be (at most 16 MiB)"},
    {"PtpIpWithoutHost", port("ptpip:"), kPortForms},
    {"NoKindOfPort", port("nonsense"), kPortForms},
    {"SerialPort", port("serial:/dev/ttyS0"), kPortForms},
    {"PortNotANumber", port("ptpip:127.0.0.1:abc"), "port \"abc\" is not a number from 1 to 65535"},
    {"PortPastSixtyFiveThousand", port("ptpip:127.0.0.1:99999"), "port \"99999\" is not a number from 1 to 65535"},
    {"EventPortZero", port("ptpip:127.0.0.1:15740:0"), "port \"0\" is not a number from 1 to 65535"},
    {"OctetPast255", port("ptpip:999.1.1.1"), "\"999.1.1.1\" is not an IPv4 address"},
    {"Ipv6", port("ptpip:[::1]"), kPortForms},
    {"UsbWithoutNumbers", port("usb:"), "a USB port is usb:BUS,DEV"},
    {"UsbThreeNumbers", port("usb:1,2,3"), "a USB port is usb:BUS,DEV"},
    {"EscapeInHost", port("ptpip:\x1b[31mred"), "\"\\u001b[31mred\" is neither a host name nor an IPv4 address"},
};

class BadInput : public testing::TestWithParam<BadInputCase> {};

TEST_P(BadInput, IsAUsageErrorSayingWhatIsWrong) {
    // The process id and the case name keep tests that run at the same time in separate processes
    // out of each other's files.
    const auto dir = fs::temp_directory_path() / ("frametick-bad-input-" + std::to_string(::getpid()) + "-" + GetParam().name);
    fs::create_directories(dir);
    // Calling option(dir) creates the case's files, so the directory has to exist by now and stay
    // until the reader has ended.
    const auto result = runCli({GetParam().option(dir), "--json"});
    fs::remove_all(dir);
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_EQ(result.out, "");
    // rfind with position 0 can only match at the very start, so this asks whether the message
    // begins with the program's name.
    EXPECT_EQ(result.err.rfind("frametick-cli: ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
    // Control characters from the input must come out escaped: a raw escape byte is 0x1b, below
    // 0x20, and fails. The cast keeps bytes from 0x80 up, as in UTF-8 text, from counting as
    // negative where char is signed.
    for (char c : result.err) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Reproducers, BadInput, testing::ValuesIn(kBadInputs),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(GoodPorts, PassTheCheckAndReachTheCameraLibrary) {
    // No camera answers at these (and a build without a camera library says so);
    // what matters is that the option is not refused.
    for (const char* value : {"usb:001,004", "ptpip:127.0.0.1:1:1"}) {
        // The values also show what the check must let through: leading zeros in the USB numbers,
        // and an address with two ports at the lowest allowed number, 1.
        const auto result = runCli({std::string("--port=") + value, "--json"});
        EXPECT_EQ(result.err.find("--port="), std::string::npos) << value << ": " << result.err;
        // This is the beginning of kPortForms. If that message is reworded, this text must follow,
        // or the check would pass whatever the reader prints.
        EXPECT_EQ(result.err.find("give usb:BUS,DEV"), std::string::npos) << value << ": " << result.err;
    }
}

}  // namespace
}  // namespace frametick::test
