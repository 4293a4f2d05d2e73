// Scenario files: what a well-formed one means, and that every malformed one is
// refused with a message that names the file, the place and the problem.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "camera/virtual/Scenario.h"

namespace frametick::virtualcam {
namespace {

// One refused text. The name also becomes the test's name, so it may hold only letters, digits and
// underscores. json is a std::string so that a zero byte inside it survives. The message parts are
// looked for one by one, in no particular order.
struct MalformedCase {
    std::string name;
    std::string json;
    std::vector<std::string> messageParts;  // each must appear in the message
};

const std::vector<MalformedCase> kMalformed{
    {"NotJson", "{\"cameras\": [", {"malformed JSON", "line 1"}},
    {"TrailingComma", "{\n  \"results\": {},\n}", {"malformed JSON", "line 3"}},
    {"Empty", "", {"malformed JSON"}},
    {"NotAnObject", "[]", {"at /:", "expected an object", "array"}},
    {"UnknownTopMember", R"({"camera": []})", {"at /camera:", "unknown member \"camera\""}},
    {"UnknownCameraMember", R"({"cameras": [{}, {"shutter": 1}]})", {"at /cameras/1/shutter:", "unknown member"}},
    {"UnknownRecordMember", R"({"cameras": [{"cache": {"records": [null, {"code": 34, "val": 1}]}}]})",
     {"at /cameras/0/cache/records/1/val:", "unknown member"}},
    {"UnknownPropertyMember", R"({"cameras": [{"properties": {"2": {"text": "a", "size": 2, "zero": 1}}}]})",
     {"at /cameras/0/properties/2/zero:", "unknown member"}},
    {"UnknownMemberNeedsEscaping", R"({"cameras": [{"a/b~c": 1}]})", {"at /cameras/0/a~1b~0c:"}},
    {"CamerasNotArray", R"({"cameras": {}})", {"at /cameras:", "expected an array", "object"}},
    {"CameraNotObject", R"({"cameras": [1]})", {"at /cameras/0:", "expected an object", "number"}},
    {"CountIsText", R"({"cameras": [{"shutter_count": "5"}]})", {"at /cameras/0/shutter_count:", "expected an integer", "string"}},
    {"CountIsFraction", R"({"cameras": [{"shutter_count": 1.5}]})", {"at /cameras/0/shutter_count:", "expected an integer"}},
    {"CountTooLarge", R"({"cameras": [{"shutter_count": 4294967296}]})", {"at /cameras/0/shutter_count:", "out of range"}},
    {"CountTooSmall", R"({"cameras": [{"shutter_count": -2147483649}]})", {"at /cameras/0/shutter_count:", "out of range"}},
    {"ResultTooLarge", R"({"results": {"initialize": 18446744073709551615}})", {"at /results/initialize:", "out of range"}},
    {"UnknownRole", R"({"results": {"open": 1}})", {"at /results/open:", "unknown operation \"open\""}},
    {"ResultsNotObject", R"({"results": [1]})", {"at /results:", "expected an object"}},
    {"ResultIsBoolean", R"({"results": {"terminate": true}})", {"at /results/terminate:", "expected an integer", "boolean"}},
    {"PropertyKeyNotNumber", R"({"cameras": [{"properties": {"x2": "a"}}]})", {"at /cameras/0/properties/x2:", "property ID \"x2\""}},
    {"PropertyKeyLeadingZero", R"({"cameras": [{"properties": {"02": "a"}}]})", {"at /cameras/0/properties/02:", "property ID"}},
    {"PropertyKeyNegative", R"({"cameras": [{"properties": {"-1": "a"}}]})", {"property ID \"-1\""}},
    {"PropertyKeyTooLarge", R"({"cameras": [{"properties": {"4294967296": "a"}}]})", {"property ID \"4294967296\""}},
    {"PropertyKeyEmpty", R"({"cameras": [{"properties": {"": "a"}}]})", {"at /cameras/0/properties/:", "property ID \"\""}},
    {"PropertyTextWithoutSize", R"({"cameras": [{"properties": {"2": {"text": "a"}}}]})", {"at /cameras/0/properties/2:", "\"size\""}},
    {"PropertySizeWithoutText", R"({"cameras": [{"properties": {"2": {"size": 3}}}]})", {"at /cameras/0/properties/2:", "\"text\""}},
    {"PropertySizeTooLarge", R"({"cameras": [{"properties": {"2": {"text": "a", "size": 1048577}}}]})",
     {"at /cameras/0/properties/2/size:", "out of range"}},
    {"PropertySizeNegative", R"({"cameras": [{"properties": {"2": {"text": "a", "size": -1}}}]})",
     {"at /cameras/0/properties/2/size:", "out of range"}},
    {"PropertyResultNotAlone", R"({"cameras": [{"properties": {"2": {"result": 1, "text": "a"}}}]})",
     {"at /cameras/0/properties/2:", "stands alone"}},
    {"PropertyIsNumber", R"({"cameras": [{"properties": {"2": 5}}]})", {"at /cameras/0/properties/2:", "expected an object"}},
    {"TextOutsideCodePage", R"({"cameras": [{"properties": {"2": "caf\u0101"}}]})",
     {"at /cameras/0/properties/2:", "Windows-1252"}},
    {"TextEmojiOutsideCodePage", "{\"cameras\": [{\"properties\": {\"7\": {\"text\": \"\xF0\x9F\x93\xB7\", \"size\": 5}}}]}",
     {"at /cameras/0/properties/7/text:", "Windows-1252"}},
    {"InvalidUtf8", "{\"cameras\": [{\"properties\": {\"2\": \"\xC3\"}}]}", {"malformed JSON"}},
    {"RecordWithoutCode", R"({"cameras": [{"cache": {"records": [{"value": 1}]}}]})",
     {"at /cameras/0/cache/records/0:", "\"code\""}},
    {"RecordCodeTooLarge", R"({"cameras": [{"cache": {"records": [{"code": 65536}]}}]})",
     {"at /cameras/0/cache/records/0/code:", "out of range"}},
    {"RecordFlagNotBoolean", R"({"cameras": [{"cache": {"records": [{"code": 34, "value_in_other_half": 1}]}}]})",
     {"at /cameras/0/cache/records/0/value_in_other_half:", "true or false"}},
    {"RecordsNotArray", R"({"cameras": [{"cache": {"records": {}}}]})", {"at /cameras/0/cache/records:", "expected an array"}},
    {"UnknownHalf", R"({"cameras": [{"cache": {"half": "middle"}}]})", {"at /cameras/0/cache/half:", "\"low\" or \"high\""}},
    {"ContainerNotNull", R"({"cameras": [{"cache": {"container": 5}}]})", {"at /cameras/0/cache/container:", "only null"}},
    {"ContainerNotAlone", R"({"cameras": [{"cache": {"container": null, "half": "low"}}]})",
     {"at /cameras/0/cache:", "stands alone"}},
    {"CacheNotObject", R"({"cameras": [{"cache": []}]})", {"at /cameras/0/cache:", "expected an object"}},
    // A number no double holds: the library throws out_of_range, not parse_error.
    {"NumberPastDouble", R"({"cameras":[{"shutter_count":1e400}]})", {"at /cameras/0/shutter_count:", "number out of range"}},
    {"NumberPastDoubleAlone", "1e400", {"at /:", "number out of range"}},
    {"NegativeNumberPastDouble", R"({"results": {"open_session": -1e400}})", {"at /results/open_session:", "out of range"}},
    {"NumberPastDoubleDeepInAList", R"({"cameras": [{}, {}, {"cache": {"records": [null, {"code": 1e999}]}}]})",
     {"at /cameras/2/cache/records/1/code:", "number out of range"}},
    {"WholeNumberPastSixtyFourBits", R"({"cameras": [{"shutter_count": 18446744073709551616}]})",
     {"at /cameras/0/shutter_count:", "integer out of range"}},
    {"WholeNumberAsLargeDouble", R"({"cameras": [{"properties": {"2": {"text": "a", "size": 1e30}}}]})",
     {"at /cameras/0/properties/2/size:", "integer out of range 0 to 1048576"}},
    // The library would stop at the zero byte and take what came before for the whole file.
    {"ZeroByte", std::string("{\"cameras\": []}\0 garbage {{{", 28), {"a zero byte at line 1, column 16"}},
    {"ZeroByteOnALaterLine", std::string("{\n  \"cameras\": [\n  ]\0}", 22), {"a zero byte at line 3, column 4"}},
    {"NestedTooDeep", std::string(33, '[') + std::string(33, ']'), {"at /0/0/0/", "nested deeper than the limit", "32"}},
    // Keys and values are quoted with their control characters escaped.
    {"ControlCharactersInKey", R"({"cameras": [{"\u001b[31mRED\n": 1}]})",
     {"at /cameras/0/\\u001b[31mRED\\n:", "unknown member \"\\u001b[31mRED\\n\""}},
    {"ControlCharactersInPropertyId", R"({"cameras": [{"properties": {"\u009b2": "a"}}]})", {"property ID \"\\u009b2\""}},
    {"QuoteAndBackslashInKey", R"({"results": {"a\"b\\c": 1}})", {"unknown operation \"a\\\"b\\\\c\""}},
};

// Found by GoogleTest through the argument's namespace. A failing case is then printed as its JSON
// text and not as the raw bytes of the struct.
void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.json; }

class MalformedScenario : public ::testing::TestWithParam<MalformedCase> {};

// Three checks on one message: it begins with the file name, it contains the expected parts, and
// it holds no control character. The last one compares as unsigned char because plain char may be
// signed, and the bytes of a UTF-8 letter would then be negative and count as below 0x20.
TEST_P(MalformedScenario, IsRefusedSayingWhereAndWhat) {
    const auto& c = GetParam();
    try {
        // The second argument is only the name that messages begin with; no file is opened here.
        parseScenario(c.json, "bad.json");
        // Reached only when nothing was thrown. It records a failure without throwing, so the
        // handler below does not run for it.
        ADD_FAILURE() << "accepted: " << c.json;
    } catch (const ScenarioError& e) {
        const std::string message = e.what();
        // A search backwards from position 0 can match only at the very start, so this is a test
        // for a prefix. The same form is used in the tests further down.
        EXPECT_EQ(message.rfind("bad.json: ", 0), 0u) << message;
        for (const auto& part : c.messageParts) EXPECT_NE(message.find(part), std::string::npos) << message;
        // Nothing in a message can drive the terminal.
        for (char ch : message) EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedScenario, ::testing::ValuesIn(kMalformed),
                         [](const auto& p) { return p.param.name; });

// ---- Well-formed scenarios ---------------------------------------------------------

TEST(ScenarioParse, TextsBecomeAnsiWithTheirZeroByte) {
    // The escapes are decoded by the JSON parser, not by the compiler. The two signs come from
    // different parts of Unicode but must each end up as one byte.
    const Scenario s = parseScenario(R"({"cameras": [{"properties": {"2": "EOS", "1049": "\u00a9 \u20ac"}}]})", "t");
    ASSERT_EQ(s.cameras.size(), 1u);
    const auto& p = s.cameras[0].properties;
    ASSERT_EQ(p.size(), 2u);
    // The length is given because the expected bytes end in a zero byte that a plain literal would
    // drop. Three letters and that byte make the reported size of 4.
    EXPECT_EQ(p.at(2).bytes, std::string("EOS\0", 4));
    EXPECT_EQ(p.at(2).reportedSize, 4u);
    EXPECT_FALSE(p.at(2).sizeFailure.has_value());
    EXPECT_EQ(p.at(1049).bytes, std::string("\xA9 \x80\0", 4));
}

// With a size given, the bytes held are exactly that many and no closing zero is added beyond
// them. A text may therefore end without one, as "ABCD" does here.
TEST(ScenarioParse, SizedTextIsPaddedOrCutToItsSize) {
    const Scenario s = parseScenario(
        R"({"cameras": [{"properties": {"2": {"text": "ABCDEF", "size": 4}, "4": {"text": "AB", "size": 5},
                                         "7": {"text": "", "size": 0}, "21": {"result": 80}}}]})",
        "t");
    const auto& p = s.cameras.at(0).properties;
    EXPECT_EQ(p.at(2).bytes, "ABCD");
    EXPECT_EQ(p.at(2).reportedSize, 4u);
    // Two letters and three zero bytes fill the size of 5.
    EXPECT_EQ(p.at(4).bytes, std::string("AB\0\0\0", 5));
    EXPECT_EQ(p.at(4).reportedSize, 5u);
    EXPECT_EQ(p.at(7).bytes, "");
    // A property given as a result holds no text to read; the number is kept as the failure of the
    // size request.
    EXPECT_EQ(p.at(21).sizeFailure, 80u);
}

// Results and counts are held as unsigned 32-bit values, yet a file may write them signed. A
// negative number n becomes 2^32 + n: -123 gives 4294967173, which is 0xFFFFFF85. The accepted
// range thus runs from -2147483648 to 4294967295, and -1 and 4294967295 mean the same.
TEST(ScenarioParse, NegativeNumbersStandForTheirBitPattern) {
    const Scenario s = parseScenario(
        R"({"results": {"open_session": -1, "get_child": 4294967295, "initialize": 0},
            "cameras": [{"shutter_count": -2147483648}, {"shutter_count": -123}, {"shutter_count": null}, {}]})",
        "t");
    EXPECT_EQ(s.results.at(SdkOperation::OpenSession), 0xFFFFFFFFu);
    EXPECT_EQ(s.results.at(SdkOperation::GetChildAtIndex), 0xFFFFFFFFu);
    // A result of 0 that was written out is kept as an entry, not dropped as if it had been left
    // out.
    EXPECT_EQ(s.results.at(SdkOperation::Initialize), 0u);
    ASSERT_EQ(s.cameras.size(), 4u);
    EXPECT_EQ(s.cameras[0].shutterCount, 0x80000000u);
    EXPECT_EQ(s.cameras[1].shutterCount, 0xFFFFFF85u);
    // A null count and a missing one both mean that there is no count, which is different from a
    // count of 0.
    EXPECT_EQ(s.cameras[2].shutterCount, std::nullopt);
    EXPECT_EQ(s.cameras[3].shutterCount, std::nullopt);
    EXPECT_TRUE(s.cameras[3].properties.empty());
}

// The JSON is built from kSdkOperations itself, so an operation added to that table is covered
// without a change here. Each role gets its own ordinal as its result, which ties the parsed entry
// back to the table.
TEST(ScenarioParse, EveryRoleNameIsAccepted) {
    std::string json = R"({"results": {)";
    for (const auto& info : kSdkOperations) json += "\"" + std::string(info.role) + "\": " + std::to_string(info.ordinal) + ",";
    // The loop leaves a comma at the end, which JSON does not allow. It is overwritten with the
    // brace that closes "results", and the next line closes the whole object.
    json.back() = '}';
    json += "}";
    const Scenario s = parseScenario(json, "t");
    // Fewer entries than table rows would mean that two roles had been taken for the same
    // operation.
    ASSERT_EQ(s.results.size(), kSdkOperations.size());
    for (const auto& info : kSdkOperations) EXPECT_EQ(s.results.at(info.operation), info.ordinal);
}

// An empty list and a missing one are told apart: the first asks for no camera, the second leaves
// the built-in camera in place, even when the file sets other members.
TEST(ScenarioParse, CamerasAbsentMeansTheBuiltInOneAndEmptyMeansNone) {
    const Scenario none = parseScenario(R"({"cameras": []})", "t");
    EXPECT_TRUE(none.cameras.empty());

    const Scenario builtin = builtinScenario();
    const Scenario absent = parseScenario(R"({"results": {"terminate": 3}})", "t");
    // Fatal on a mismatch, because the lines below index the first camera.
    ASSERT_EQ(absent.cameras.size(), builtin.cameras.size());
    EXPECT_EQ(absent.cameras[0].shutterCount, builtin.cameras[0].shutterCount);
    EXPECT_EQ(absent.cameras[0].properties.size(), builtin.cameras[0].properties.size());
    // The sizes were compared just before, so finding each built-in ID with equal bytes shows that
    // the two sets hold the same texts.
    for (const auto& [id, value] : builtin.cameras[0].properties)
        EXPECT_EQ(absent.cameras[0].properties.at(id).bytes, value.bytes) << id;
    EXPECT_EQ(absent.results.at(SdkOperation::Terminate), 3u);

    // An object with no members at all is valid as well and gives the built-in camera.
    EXPECT_EQ(parseScenario("{}", "t").cameras.size(), builtin.cameras.size());
}

// Three cameras cover three forms of "cache": one filled in, one whose container is null, and one
// left empty so that its defaults show.
TEST(ScenarioParse, CacheRecordsHalvesAndNullContainer) {
    const Scenario s = parseScenario(
        R"({"cameras": [
              {"cache": {"half": "high", "records": [null, {"code": 34}, {"code": 34, "value": -1,
                         "record_in_other_half": true, "value_in_other_half": false}, {"code": 8, "value": null}]}},
              {"cache": {"container": null}},
              {"cache": {}}]})",
        "t");
    ASSERT_EQ(s.cameras.size(), 3u);
    // value() throws if the cache was not taken over, so the test stops here instead of reading an
    // empty optional.
    const CacheSpec& high = s.cameras[0].cache.value();
    EXPECT_EQ(high.half, Half::High);
    EXPECT_FALSE(high.nullContainer);
    // A null record still takes up its place: the list stays four long and the later records keep
    // their index.
    ASSERT_EQ(high.records.size(), 4u);
    EXPECT_FALSE(high.records[0].has_value());
    EXPECT_EQ(high.records[1]->code, 34);
    // The record is there but has no value. A missing "value" here and a null one in the last
    // record are read alike.
    EXPECT_FALSE(high.records[1]->value.has_value());
    // Cache values follow the bit-pattern rule as well, so -1 is read as 0xFFFFFFFF.
    EXPECT_EQ(high.records[2]->value, 0xFFFFFFFFu);
    EXPECT_TRUE(high.records[2]->recordInOtherHalf);
    EXPECT_FALSE(high.records[2]->valueInOtherHalf);
    EXPECT_FALSE(high.records[3]->value.has_value());
    EXPECT_TRUE(s.cameras[1].cache->nullContainer);
    // With nothing given, the half is Low and the record list is empty.
    EXPECT_EQ(s.cameras[2].cache->half, Half::Low);
    EXPECT_TRUE(s.cameras[2].cache->records.empty());
}

TEST(ScenarioParse, ACacheGivenReplacesTheOneTheCountWouldBuild) {
    CameraSpec counted;
    counted.shutterCount = 5;
    // No cache is set yet, so effectiveCache builds one from the count.
    const CacheSpec built = counted.effectiveCache();
    std::size_t withCount = 0;
    // r is tested first because a slot may be empty, and the comparison adds 1 for each match. The
    // sum must be exactly one: the count 5 stands in a single record with code 34.
    for (const auto& r : built.records) withCount += r && r->code == 34 && r->value == 5u;
    EXPECT_EQ(withCount, 1u);

    // A CacheSpec without records still counts as given, so it takes the place of the built one.
    // The count of 5 is not merged into it.
    counted.cache = CacheSpec{};
    EXPECT_TRUE(counted.effectiveCache().records.empty());
}

// ---- What a scenario may ask for ----------------------------------------------------

// By doubling: the cases are made before every test of this program starts (under
// the sanitizers, an append per item took 0.7 s a process).
std::string repeated(const std::string& item, std::size_t n) {
    if (n == 0) return {};
    std::string out = item;
    out.reserve(n * (item.size() + 1));
    std::string chunk = "," + item;
    for (std::size_t left = n - 1; left > 0; left >>= 1) {
        if (left & 1) out += chunk;
        if (left > 1) chunk += chunk;
    }
    return out;
}

// Members for a "properties" object, with the IDs 0 to n-1 as keys. No key occurs twice, so n is
// also the number of properties the parser has to count.
std::string properties(std::size_t n, const std::string& value) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += (i ? ",\"" : "\"") + std::to_string(i) + "\": " + value;
    return out;
}

// A pair of texts around one limit, so that a limit moved in either direction makes one of the two
// fail.
struct BudgetCase {
    std::string name;
    std::string atTheLimit;    // accepted
    std::string pastTheLimit;  // refused
    std::vector<std::string> messageParts;
};

// Prints the name alone, because the texts run to megabytes: three million "{}" with their commas
// are about 9 MB.
void PrintTo(const BudgetCase& c, std::ostream* os) { *os << c.name; }

// The totals run over the whole file, not per camera: 2048 + 2049 properties make 4097, and 32768
// + 32769 records make 65537, both refused at camera 1. Four texts of 1048576 bytes are exactly 4
// MiB; the empty text under "9" then adds its closing zero byte and goes past. For JSON values the
// outer object and the array count too, so 262142 zeros reach 262144, and the element with index
// 262142 is the first too many. For depth, 31 arrays within one object make 32.
const std::vector<BudgetCase> kBudgets{
    {"Cameras", "{\"cameras\": [" + repeated("{}", 64) + "]}", "{\"cameras\": [" + repeated("{}", 65) + "]}",
     {"at /cameras:", "at most 64 cameras"}},
    {"Properties", "{\"cameras\": [{\"properties\": {" + properties(4096, "{\"result\": 1}") + "}}]}",
     "{\"cameras\": [{\"properties\": {" + properties(2048, "{\"result\": 1}") + "}}, {\"properties\": {" +
         properties(2049, "{\"result\": 1}") + "}}]}",
     {"at /cameras/1/properties/", "at most 4096 properties"}},
    // The file is small; what it asks the camera to hold is not.
    {"TextBytes", "{\"cameras\": [{\"properties\": {" + properties(4, R"({"text": "", "size": 1048576})") + "}}]}",
     "{\"cameras\": [{\"properties\": {" + properties(3000, R"({"text": "", "size": 1048576})") + "}}]}",
     {"at /cameras/0/properties/", "at most 4 MiB of property texts"}},
    {"TextBytesWithTheirZeroByte", "{\"cameras\": [{\"properties\": {" + properties(4, R"({"text": "", "size": 1048576})") + "}}]}",
     "{\"cameras\": [{\"properties\": {" + properties(4, R"({"text": "", "size": 1048576})") + ", \"9\": \"\"}}]}",
     {"at /cameras/0/properties/9:", "at most 4 MiB"}},
    {"CacheRecords", "{\"cameras\": [{\"cache\": {\"records\": [" + repeated("null", 65536) + "]}}]}",
     "{\"cameras\": [{\"cache\": {\"records\": [" + repeated("null", 32768) + "]}}, {\"cache\": {\"records\": [" +
         repeated("null", 32769) + "]}}]}",
     {"at /cameras/1/cache/records:", "at most 65536 cache records"}},
    // Counted while the document is built, before any member is looked at.
    {"JsonValues", "{\"x\": [" + repeated("0", 262142) + "]}", "{\"cameras\": [" + repeated("{}", 3000000) + "]}",
     {"at /cameras/262142:", "at most 262144 JSON values"}},
    {"Depth", "{\"x\": " + std::string(31, '[') + std::string(31, ']') + "}",
     std::string(32, '[') + "{}" + std::string(32, ']'), {"nested deeper than the limit"}},
};

class ScenarioBudget : public ::testing::TestWithParam<BudgetCase> {};

// The two texts are parsed in separate try blocks, so a refusal of the first does not keep the
// second from being checked.
TEST_P(ScenarioBudget, AtTheLimitIsReadPastItIsRefusedNamingTheLimit) {
    const auto& c = GetParam();
    try {
        // Getting through without an exception is the normal outcome. The rows that put their load
        // under "x" pass the limit and are then refused for that member name.
        parseScenario(c.atTheLimit, "limit.json");
    } catch (const ScenarioError& e) {
        // Only a member the scenario does not know may refuse it; no limit may.
        EXPECT_NE(std::string(e.what()).find("unknown member"), std::string::npos) << e.what();
    }
    try {
        // Must throw. The message has to name the limit and, where the row gives one, the place at
        // which the total went past it.
        parseScenario(c.pastTheLimit, "past.json");
        ADD_FAILURE() << "accepted";
    } catch (const ScenarioError& e) {
        const std::string message = e.what();
        EXPECT_EQ(message.rfind("past.json: ", 0), 0u) << message;
        for (const auto& part : c.messageParts) EXPECT_NE(message.find(part), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, ScenarioBudget, ::testing::ValuesIn(kBudgets),
                         [](const auto& p) { return p.param.name; });

TEST(ScenarioFile, MissingFileIsNamedInTheError) {
    const std::string path = ::testing::TempDir() + "frametick-no-such-scenario.json";
    // Clears away a file that an earlier run may have left. The result is ignored, since having
    // nothing to remove is the usual case.
    std::remove(path.c_str());
    try {
        loadScenarioFile(path);
        ADD_FAILURE() << "loaded a missing file";
    } catch (const ScenarioError& e) {
        // Only the presence of the path is checked here; the wording for a missing file is checked
        // in the test of file kinds.
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
}

TEST(ScenarioFile, ErrorsInAFileNameTheFile) {
    const std::string path = ::testing::TempDir() + "frametick-bad-scenario.json";
    {
        std::ofstream out(path, std::ios::binary);
        out << R"({"cameras": [{"properties": {"2": {"text": "a"}}}]})";
    }
    try {
        loadScenarioFile(path);
        ADD_FAILURE() << "accepted";
    } catch (const ScenarioError& e) {
        EXPECT_EQ(std::string(e.what()).rfind(path + ": at /cameras/0/properties/2:", 0), 0u) << e.what();
    }
    std::remove(path.c_str());
}

#ifndef _WIN32  // FIFOs and /dev/zero are POSIX's: the suite's Windows build has neither
// Only a regular file is read, and only so much of it: nothing here waits for a
// writer or fills memory.
TEST(ScenarioFile, WhatIsNotARegularFileOfAtMostSixteenMebibytesIsRefusedSayingWhat) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / ("frametick-file-kinds-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path fifo = dir / "fifo.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path atLimit = dir / "at-limit.json";
    const fs::path pastLimit = dir / "past-limit.json";
    std::ofstream(atLimit).close();
    fs::resize_file(atLimit, scenario_limit::kFileBytes);  // zero bytes: read, then refused for them
    std::ofstream(pastLimit).close();
    fs::resize_file(pastLimit, scenario_limit::kFileBytes + 1);

    const struct {
        fs::path path;
        const char* says;
    } cases[] = {
        {dir, "is a directory"},
        {fifo, "is a FIFO"},
        {"/dev/zero", "is a character device"},
        {dir / "missing.json", "cannot be opened"},
        {pastLimit, "is larger than a scenario file may be (at most 16 MiB)"},
        {atLimit, "a zero byte at line 1, column 1"},
    };
    for (const auto& c : cases) {
        try {
            loadScenarioFile(c.path.string());
            ADD_FAILURE() << "accepted " << c.path;
        } catch (const ScenarioError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.path.string() + ": " + c.says, 0), 0u) << e.what();
        }
    }
    fs::remove_all(dir);
}
#endif

}  // namespace
}  // namespace frametick::virtualcam
