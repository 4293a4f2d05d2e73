// The command-line reader end to end, over scenario files.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <fstream>
#include <regex>
#include <set>

#include <nlohmann/json.hpp>

#include "CliRunner.h"
#include "camera/SdkOperation.h"

namespace frametick::test {
namespace {

namespace fs = std::filesystem;
const fs::path kScenarios = FRAMETICK_SCENARIOS;

std::string slurp(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

const std::vector<std::string> kGoodRun{
    "Initializing Canon EDSDK Ok!", "Getting Camera List...", "Camera Found...",        "Connecting to Camera",
    "Camera Connected...",          "Camera Session Closed",  "Camera Disconnected Ok", "Shutter Count Done!"};

// Every scenario file has the reading it must give, checked by hand once.
class ScenarioOutput : public testing::TestWithParam<std::string> {};

TEST_P(ScenarioOutput, JsonMatchesTheExpectedReadingAndExitStatusSaysWhetherTheCountWasRead) {
    const auto file = kScenarios / GetParam();
    const auto result = runCli({"--virtual-camera=" + file.string(), "--json"});
    const std::string expected = slurp(kScenarios / "expected" / GetParam());
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(result.out, expected);
    EXPECT_EQ(result.err, "");
    const auto reading = nlohmann::json::parse(result.out);
    EXPECT_EQ(result.exitCode, reading["shutter_count"] == "" ? 1 : 0);
}

std::vector<std::string> scenarioFiles() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kScenarios))
        if (entry.path().extension() == ".json") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ScenarioOutput, testing::ValuesIn(scenarioFiles()),
                         [](const auto& p) {
                             std::string name = fs::path(p.param).stem().string();
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST(BuiltinCamera, JsonHasEveryFieldAndTheEightStatusTextsOfAGoodRun) {
    const auto result = runCli({"--virtual-camera", "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto reading = nlohmann::json::parse(result.out);
    for (const char* key : {"product_name", "serial_number", "firmware_version", "shutter_count", "owner_name",
                            "artist_name", "copyright"})
        EXPECT_NE(reading.at(key), "") << key;
    EXPECT_EQ(reading["owner_name"], "Virtual camera");
    EXPECT_EQ(reading["status"], "Shutter Count Done!");
    EXPECT_EQ(reading["status_history"].get<std::vector<std::string>>(), kGoodRun);
}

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
                                 }));
}

// The wear against the body's rated shutter life: in JSON as the rating with its
// source and the share, in plain output as one line under the count; nothing claimed
// for a body the table lacks or a count that is no count.
struct WearCase {
    const char* scenario;
    std::optional<std::uint32_t> actuations;
    const char* sourceKind;
    std::optional<double> percent;
    const char* plainLine;  // nullptr: no line
};

void PrintTo(const WearCase& c, std::ostream* os) { *os << c.scenario; }

class Wear : public testing::TestWithParam<WearCase> {};

TEST_P(Wear, JsonCarriesTheRatingAndTheShareAndPlainOutputOneLineUnderTheCount) {
    const auto& c = GetParam();
    const auto scenario = (kScenarios / c.scenario).string();
    const auto reading = nlohmann::json::parse(runCli({"--virtual-camera=" + scenario, "--json"}).out);
    const auto& rated = reading.at("rated_shutter_life");
    if (c.actuations) {
        EXPECT_EQ(rated.at("actuations"), *c.actuations);
        EXPECT_EQ(rated.at("source_kind"), c.sourceKind);
        EXPECT_TRUE(rated.at("source_url").get<std::string>().starts_with("http")) << rated;
    } else {
        EXPECT_TRUE(rated.is_null()) << rated;
    }
    const auto& percent = reading.at("wear_percent");
    if (c.percent) {
        ASSERT_TRUE(percent.is_number_float()) << percent;
        EXPECT_EQ(percent.get<double>(), *c.percent);
    } else {
        EXPECT_TRUE(percent.is_null()) << percent;
    }

    const auto plain = lines(runCli({"--virtual-camera=" + scenario}).out);
    const auto count = std::find_if(plain.begin(), plain.end(), [](const auto& l) { return l.starts_with("Frameticker"); });
    ASSERT_NE(count, plain.end());
    const auto wearLines = std::count_if(plain.begin(), plain.end(), [](const auto& l) { return l.starts_with("Wear:"); });
    if (c.plainLine) {
        ASSERT_NE(count + 1, plain.end());
        EXPECT_EQ(*(count + 1), c.plainLine);
        EXPECT_EQ(wearLines, 1);
    } else {
        EXPECT_EQ(wearLines, 0);
    }
}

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
    EXPECT_EQ(lines(result.err).back(), "Error Connecting Camera");
}

TEST(Trace, EveryCallIsOneLineWithOrdinalRoleArgumentsAndResult) {
    const auto result = runCli({"--virtual-camera=" + (kScenarios / "session-refused.json").string(), "--trace", "--json"});
    EXPECT_EQ(result.exitCode, 1);
    const std::regex call(R"(sdk (\d+) ([a-z_]+)\((.*)\) -> 0x([0-9a-f]{8}))");
    std::vector<std::string> roles;
    for (const auto& line : lines(result.err)) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, call)) << line;
        const auto op = operationByRole(m[2].str());
        ASSERT_TRUE(op) << line;
        EXPECT_EQ(std::stoi(m[1].str()), operationInfo(*op).ordinal) << line;
        if (m[2] == "open_session") {
            EXPECT_EQ(m[4].str(), "000000c0");  // the scenario's refusal
        }
        roles.push_back(m[2].str());
    }
    // Refused session: the six reads are still made, nothing is closed, everything is given back.
    EXPECT_EQ(roles, (std::vector<std::string>{
                         "initialize", "get_camera_list", "get_child_count", "get_child", "open_session",
                         "get_property_size", "get_property_size", "get_property_size", "get_property_size",
                         "get_property_size", "get_property_size", "release", "release", "terminate"}));
}

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class Usage : public testing::TestWithParam<UsageCase> {};

TEST_P(Usage, ExitsWithTwoAndSaysWhatIsWrong) {
    const auto result = runCli(GetParam().args);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Options, Usage,
                         testing::Values(UsageCase{"UnknownOption", {"--frobnicate"}, "unknown option '--frobnicate'"},
                                         UsageCase{"EmptyScenario", {"--virtual-camera="}, "needs a scenario file"},
                                         UsageCase{"EmptyPort", {"--port="}, "--port needs a port"},
                                         UsageCase{"MissingFile",
                                                   {"--virtual-camera=/nonexistent/scenario.json"},
                                                   "/nonexistent/scenario.json: cannot be opened"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Options, HelpAndVersionExitWithZero) {
    const auto help = runCli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option : {"--virtual-camera", "--port", "--json", "--trace", "--version"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    const auto version = runCli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "frametick-cli 1.0.0.2\n");
}

// A malformed scenario file is a usage error naming the file, the position and the problem.
struct MalformedCase {
    const char* name;
    const char* content;
    std::vector<const char*> mentions;
};

void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

class MalformedScenario : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedScenario, IsRefusedWithWhereAndWhat) {
    const auto path = fs::temp_directory_path() / ("frametick-malformed-" + std::string(GetParam().name) + ".json");
    std::ofstream(path, std::ios::binary) << GetParam().content;
    const auto result = runCli({"--virtual-camera=" + path.string(), "--json"});
    fs::remove(path);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(path.string() + ": "), std::string::npos) << result.err;
    for (const char* mention : GetParam().mentions)
        EXPECT_NE(result.err.find(mention), std::string::npos) << "missing '" << mention << "' in " << result.err;
}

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

}  // namespace
}  // namespace frametick::test
