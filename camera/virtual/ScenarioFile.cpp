// Scenario files: JSON, every member optional, anything unexpected an error that
// says where it is and what is wrong with it.

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

#include "Scenario.h"
#include "camera/AnsiText.h"
#include "camera/PrintableText.h"

namespace frametick::virtualcam {
namespace {

using nlohmann::json;

namespace limit = scenario_limit;

// A JSON Pointer step: "~" and "/" escaped as the pointer syntax wants.
std::string pointerStep(std::string_view key) {
    std::string escaped;
    for (char c : key) {
        if (c == '~') escaped += "~0";
        else if (c == '/') escaped += "~1";
        else escaped += c;
    }
    return "/" + escaped;
}

std::string sizeText(std::size_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

// Made when a scenario first spends its texts, not at every program's start.
const std::string& textBudget() {
    static const std::string text = sizeText(limit::kTextBytes) + " of property texts";
    return text;
}

class Reader {
public:
    explicit Reader(std::string_view source) : source_(source) {}

    [[noreturn]] void fail(const std::string& where, const std::string& problem) const {
        throw ScenarioError(printable(source_) + ": at " + printable(where.empty() ? "/" : where) + ": " + problem);
    }

    static std::string child(const std::string& where, std::string_view key) { return where + pointerStep(key); }
    static std::string child(const std::string& where, std::size_t index) { return where + "/" + std::to_string(index); }

    void onlyMembers(const json& object, const std::string& where, std::initializer_list<std::string_view> allowed) const {
        for (const auto& [key, value] : object.items()) {
            bool known = false;
            for (auto name : allowed) known = known || key == name;
            if (!known) fail(child(where, key), "unknown member " + printableQuoted(key));
        }
    }

    // Counts what the scenario asks for against its budget; past it, fails at `where`.
    void spend(std::size_t& used, std::size_t amount, std::size_t budget, const std::string& where,
               const std::string& limitText) const {
        if (amount > budget - used) fail(where, "over the limit: a scenario holds at most " + limitText);
        used += amount;
    }

    std::size_t properties = 0;
    std::size_t textBytes = 0;
    std::size_t cacheRecords = 0;

    const json& object(const json& value, const std::string& where) const {
        if (!value.is_object()) fail(where, "expected an object, found " + std::string(value.type_name()));
        return value;
    }

    const json& array(const json& value, const std::string& where) const {
        if (!value.is_array()) fail(where, "expected an array, found " + std::string(value.type_name()));
        return value;
    }

    std::int64_t integer(const json& value, const std::string& where, std::int64_t min, std::int64_t max) const {
        const auto outOfRange = [&] {
            fail(where, "integer out of range " + std::to_string(min) + " to " + std::to_string(max));
        };
        if (value.is_number_float()) {
            // A whole number beyond 64 bits arrives as a double; it is a count out of range, not a fraction.
            const double d = value.get<double>();
            if (std::isfinite(d) && std::trunc(d) == d &&
                (d < static_cast<double>(min) || d > static_cast<double>(max)))
                outOfRange();
        }
        if (!value.is_number_integer()) fail(where, "expected an integer, found " + std::string(value.type_name()));
        if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(max)) outOfRange();
        const auto n = value.get<std::int64_t>();
        if (n < min || n > max) outOfRange();
        return n;
    }

    // A 32-bit value: a negative number stands for the same bit pattern.
    std::uint32_t word(const json& value, const std::string& where) const {
        return static_cast<std::uint32_t>(
            integer(value, where, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::uint32_t>::max()));
    }

    bool boolean(const json& value, const std::string& where) const {
        if (!value.is_boolean()) fail(where, "expected true or false, found " + std::string(value.type_name()));
        return value.get<bool>();
    }

    std::string text(const json& value, const std::string& where) const {
        if (!value.is_string()) fail(where, "expected a string, found " + std::string(value.type_name()));
        auto bytes = utf8ToAnsi(value.get_ref<const std::string&>());
        if (!bytes) fail(where, "text has a character outside the Windows-1252 code page");
        return *bytes;
    }

private:
    std::string_view source_;
};

std::map<SdkOperation, SdkResult> parseResults(Reader& r, const json& value, const std::string& where) {
    std::map<SdkOperation, SdkResult> results;
    for (const auto& [role, code] : r.object(value, where).items()) {
        const auto op = operationByRole(role);
        if (!op) r.fail(Reader::child(where, role), "unknown operation " + printableQuoted(role));
        results[*op] = r.word(code, Reader::child(where, role));
    }
    return results;
}

PropertyId propertyId(const Reader& r, const std::string& key, const std::string& where) {
    PropertyId id = 0;
    const auto* end = key.data() + key.size();
    const auto [ptr, ec] = std::from_chars(key.data(), end, id);
    if (key.empty() || ec != std::errc() || ptr != end || (key.size() > 1 && key[0] == '0'))
        r.fail(where, "property ID " + printableQuoted(key) + " is not a decimal number from 0 to 4294967295");
    return id;
}

PropertyValue parseProperty(Reader& r, const json& value, const std::string& where) {
    r.spend(r.properties, 1, limit::kProperties, where, std::to_string(limit::kProperties) + " properties");
    if (value.is_string()) {
        auto text = r.text(value, where);
        r.spend(r.textBytes, text.size() + 1, limit::kTextBytes, where, textBudget());
        return PropertyValue::text(text);
    }
    r.object(value, where);
    r.onlyMembers(value, where, {"text", "size", "result"});
    if (value.contains("result")) {
        if (value.size() != 1) r.fail(where, "\"result\" stands alone");
        PropertyValue failing;
        failing.sizeFailure = r.word(value["result"], Reader::child(where, "result"));
        return failing;
    }
    if (!value.contains("text") || !value.contains("size"))
        r.fail(where, "expected a string, {\"text\": STRING, \"size\": N} or {\"result\": CODE}");
    PropertyValue sized;
    sized.reportedSize = static_cast<std::uint32_t>(
        r.integer(value["size"], Reader::child(where, "size"), 0, static_cast<std::int64_t>(limit::kPropertySize)));
    sized.bytes = r.text(value["text"], Reader::child(where, "text"));
    r.spend(r.textBytes, std::max<std::size_t>(sized.reportedSize, sized.bytes.size()), limit::kTextBytes, where, textBudget());
    sized.bytes.resize(sized.reportedSize, '\0');
    return sized;
}

CacheRecord parseRecord(const Reader& r, const json& value, const std::string& where) {
    r.object(value, where);
    r.onlyMembers(value, where, {"code", "value", "record_in_other_half", "value_in_other_half"});
    if (!value.contains("code")) r.fail(where, "a record needs its \"code\"");
    CacheRecord record;
    record.code = static_cast<std::uint16_t>(r.integer(value["code"], Reader::child(where, "code"), 0, 0xFFFF));
    if (value.contains("value") && !value["value"].is_null())
        record.value = r.word(value["value"], Reader::child(where, "value"));
    if (value.contains("record_in_other_half"))
        record.recordInOtherHalf = r.boolean(value["record_in_other_half"], Reader::child(where, "record_in_other_half"));
    if (value.contains("value_in_other_half"))
        record.valueInOtherHalf = r.boolean(value["value_in_other_half"], Reader::child(where, "value_in_other_half"));
    return record;
}

CacheSpec parseCache(Reader& r, const json& value, const std::string& where) {
    r.object(value, where);
    CacheSpec cache;
    if (value.contains("container")) {
        if (!value["container"].is_null()) r.fail(Reader::child(where, "container"), "only null is allowed here");
        if (value.size() != 1) r.fail(where, "\"container\": null stands alone");
        cache.nullContainer = true;
        return cache;
    }
    r.onlyMembers(value, where, {"half", "records"});
    if (value.contains("half")) {
        const auto half = r.text(value["half"], Reader::child(where, "half"));
        if (half != "low" && half != "high") r.fail(Reader::child(where, "half"), "expected \"low\" or \"high\"");
        cache.half = half == "high" ? Half::High : Half::Low;
    }
    if (value.contains("records")) {
        const auto at = Reader::child(where, "records");
        const auto& records = r.array(value["records"], at);
        r.spend(r.cacheRecords, records.size(), limit::kCacheRecords, at,
                std::to_string(limit::kCacheRecords) + " cache records");
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (records[i].is_null()) cache.records.emplace_back(std::nullopt);
            else cache.records.emplace_back(parseRecord(r, records[i], Reader::child(at, i)));
        }
    }
    return cache;
}

CameraSpec parseCamera(Reader& r, const json& value, const std::string& where) {
    r.object(value, where);
    r.onlyMembers(value, where, {"properties", "shutter_count", "cache"});
    CameraSpec camera;
    if (value.contains("properties")) {
        const auto at = Reader::child(where, "properties");
        for (const auto& [key, property] : r.object(value["properties"], at).items()) {
            const auto propertyAt = Reader::child(at, key);
            camera.properties[propertyId(r, key, propertyAt)] = parseProperty(r, property, propertyAt);
        }
    }
    if (value.contains("shutter_count") && !value["shutter_count"].is_null())
        camera.shutterCount = r.word(value["shutter_count"], Reader::child(where, "shutter_count"));
    if (value.contains("cache")) camera.cache = parseCache(r, value["cache"], Reader::child(where, "cache"));
    return camera;
}

// The library's message without its "[json.exception.KIND.N] " prefix, and cut: it
// quotes what it last read, which may be most of the file.
std::string libraryMessage(const json::exception& e) {
    constexpr std::size_t kMaxShown = 200;
    std::string what = e.what();
    if (const auto bracket = what.find("] "); what.rfind("[json.exception", 0) == 0 && bracket != std::string::npos)
        what.erase(0, bracket + 2);
    if (what.size() > kMaxShown) what = what.substr(0, kMaxShown) + "...";
    return printable(what);
}

// A first pass over the document that builds nothing: it follows the parser to
// know where it is (for a number the library cannot hold, which it reports without
// a place), and counts depth and values, so that the document the second pass
// builds is bounded. (The library's parse callback would do as much, but it scans
// an array's elements again after each object in it.)
class DocumentCheck {
public:
    DocumentCheck(const Reader& reader, std::string_view source) : reader_(reader), source_(source) {}

    bool null() { return scalar(); }
    bool boolean(bool) { return scalar(); }
    bool number_integer(json::number_integer_t) { return scalar(); }
    bool number_unsigned(json::number_unsigned_t) { return scalar(); }
    bool number_float(json::number_float_t, const json::string_t&) { return scalar(); }
    bool string(json::string_t&) { return scalar(); }
    bool binary(json::binary_t&) { return scalar(); }
    bool start_object(std::size_t) { return open(false); }
    bool start_array(std::size_t) { return open(true); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(json::string_t& key) {
        levels_.back().key = key;
        levels_.back().hasKey = true;
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const json::exception& e) {
        // The library reports a number beyond a double's range as out_of_range (4xx).
        if (e.id >= kOutOfRangeIds && e.id < kOutOfRangeIds + 100) reader_.fail(where(), "number out of range");
        throw ScenarioError(printable(source_) + ": malformed JSON: " + libraryMessage(e));
    }

private:
    static constexpr int kOutOfRangeIds = 400;

    struct Level {
        bool array;
        std::size_t index;
        std::string key;
        bool hasKey;
    };

    // The JSON Pointer of the value being parsed.
    std::string where() const {
        std::string path;
        for (const auto& level : levels_) {
            if (level.array) path += "/" + std::to_string(level.index);
            else if (level.hasKey) path += pointerStep(level.key);
            else break;
        }
        return path;
    }

    bool scalar() {
        countValue();
        elementDone();
        return true;
    }
    bool open(bool array) {
        countValue();
        if (levels_.size() >= limit::kJsonDepth)
            reader_.fail(where(), "nested deeper than the limit: a scenario nests at most " +
                                      std::to_string(limit::kJsonDepth) + " arrays and objects");
        levels_.push_back({array, 0, {}, false});
        return true;
    }
    bool close() {
        levels_.pop_back();
        elementDone();
        return true;
    }
    void countValue() {
        if (++values_ > limit::kJsonValues)
            reader_.fail(where(), "over the limit: a scenario holds at most " + std::to_string(limit::kJsonValues) +
                                      " JSON values");
    }
    void elementDone() {
        if (!levels_.empty() && levels_.back().array) ++levels_.back().index;
    }

    const Reader& reader_;
    std::string_view source_;
    std::vector<Level> levels_;
    std::size_t values_ = 0;
};

// Line and column (from 1) of the byte at `offset`.
std::string lineAndColumn(std::string_view text, std::size_t offset) {
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1);
}

}  // namespace

Scenario parseScenario(std::string_view text, std::string_view sourceName) {
    // The library stops at a zero byte as if the text ended there; what follows
    // would be dropped unseen.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos)
        throw ScenarioError(printable(sourceName) + ": a zero byte at " + lineAndColumn(text, nul) +
                            ": a scenario file is text");

    Reader r(sourceName);
    json document;
    try {
        DocumentCheck check(r, sourceName);
        json::sax_parse(text.begin(), text.end(), &check);
        document = json::parse(text.begin(), text.end());
    } catch (const json::exception& e) {
        throw ScenarioError(printable(sourceName) + ": cannot be read as JSON: " + libraryMessage(e));
    }

    try {
        r.object(document, "");
        r.onlyMembers(document, "", {"results", "cameras"});
        Scenario scenario;
        if (document.contains("results")) scenario.results = parseResults(r, document["results"], "/results");
        if (document.contains("cameras")) {
            const auto& cameras = r.array(document["cameras"], "/cameras");
            if (cameras.size() > limit::kCameras)
                r.fail("/cameras", "more cameras than the limit: a scenario holds at most " +
                                       std::to_string(limit::kCameras) + " cameras");
            for (std::size_t i = 0; i < cameras.size(); ++i)
                scenario.cameras.push_back(parseCamera(r, cameras[i], Reader::child("/cameras", i)));
        } else {
            scenario.cameras = builtinScenario().cameras;
        }
        return scenario;
    } catch (const json::exception& e) {
        // Every member's type is checked before it is read; this is a fault of ours, still reported, not thrown on.
        throw ScenarioError(printable(sourceName) + ": cannot be read: " + libraryMessage(e));
    }
}

Scenario loadScenarioFile(const std::string& path) { return parseScenario(readScenarioFile(path), path); }

}  // namespace frametick::virtualcam
