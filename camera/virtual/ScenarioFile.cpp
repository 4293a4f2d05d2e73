// Scenario files: JSON, every member optional, anything unexpected an error that
// says where it is and what is wrong with it.

#include <charconv>
#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "Scenario.h"
#include "camera/AnsiText.h"

namespace frametick::virtualcam {
namespace {

using nlohmann::json;

// A larger value only makes the file a way to exhaust memory.
constexpr std::uint32_t kMaxPropertySize = 1u << 20;

class Reader {
public:
    explicit Reader(std::string_view source) : source_(source) {}

    [[noreturn]] void fail(const std::string& where, const std::string& problem) const {
        throw ScenarioError(std::string(source_) + ": at " + (where.empty() ? "/" : where) + ": " + problem);
    }

    static std::string child(const std::string& where, std::string_view key) {
        std::string escaped;
        for (char c : key) {
            if (c == '~') escaped += "~0";
            else if (c == '/') escaped += "~1";
            else escaped += c;
        }
        return where + "/" + escaped;
    }
    static std::string child(const std::string& where, std::size_t index) { return where + "/" + std::to_string(index); }

    void onlyMembers(const json& object, const std::string& where, std::initializer_list<std::string_view> allowed) const {
        for (const auto& [key, value] : object.items()) {
            bool known = false;
            for (auto name : allowed) known = known || key == name;
            if (!known) fail(child(where, key), "unknown member \"" + key + "\"");
        }
    }

    const json& object(const json& value, const std::string& where) const {
        if (!value.is_object()) fail(where, "expected an object, found " + std::string(value.type_name()));
        return value;
    }

    const json& array(const json& value, const std::string& where) const {
        if (!value.is_array()) fail(where, "expected an array, found " + std::string(value.type_name()));
        return value;
    }

    std::int64_t integer(const json& value, const std::string& where, std::int64_t min, std::int64_t max) const {
        if (!value.is_number_integer()) fail(where, "expected an integer, found " + std::string(value.type_name()));
        if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(max))
            fail(where, "integer out of range " + std::to_string(min) + " to " + std::to_string(max));
        const auto n = value.get<std::int64_t>();
        if (n < min || n > max)
            fail(where, "integer out of range " + std::to_string(min) + " to " + std::to_string(max));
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

std::map<SdkOperation, SdkResult> parseResults(const Reader& r, const json& value, const std::string& where) {
    std::map<SdkOperation, SdkResult> results;
    for (const auto& [role, code] : r.object(value, where).items()) {
        const auto op = operationByRole(role);
        if (!op) r.fail(Reader::child(where, role), "unknown operation \"" + role + "\"");
        results[*op] = r.word(code, Reader::child(where, role));
    }
    return results;
}

PropertyId propertyId(const Reader& r, const std::string& key, const std::string& where) {
    PropertyId id = 0;
    const auto* end = key.data() + key.size();
    const auto [ptr, ec] = std::from_chars(key.data(), end, id);
    if (key.empty() || ec != std::errc() || ptr != end || (key.size() > 1 && key[0] == '0'))
        r.fail(where, "property ID \"" + key + "\" is not a decimal number from 0 to 4294967295");
    return id;
}

PropertyValue parseProperty(const Reader& r, const json& value, const std::string& where) {
    if (value.is_string()) return PropertyValue::text(r.text(value, where));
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
    sized.reportedSize =
        static_cast<std::uint32_t>(r.integer(value["size"], Reader::child(where, "size"), 0, kMaxPropertySize));
    sized.bytes = r.text(value["text"], Reader::child(where, "text"));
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

CacheSpec parseCache(const Reader& r, const json& value, const std::string& where) {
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
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (records[i].is_null()) cache.records.emplace_back(std::nullopt);
            else cache.records.emplace_back(parseRecord(r, records[i], Reader::child(at, i)));
        }
    }
    return cache;
}

CameraSpec parseCamera(const Reader& r, const json& value, const std::string& where) {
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

}  // namespace

Scenario parseScenario(std::string_view text, std::string_view sourceName) {
    json document;
    try {
        document = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        // Drop the library's "[json.exception.parse_error.N] " prefix; keep its line and column.
        std::string what = e.what();
        if (const auto bracket = what.find("] "); what.rfind("[json.exception", 0) == 0 && bracket != std::string::npos)
            what.erase(0, bracket + 2);
        throw ScenarioError(std::string(sourceName) + ": malformed JSON: " + what);
    }

    const Reader r(sourceName);
    r.object(document, "");
    r.onlyMembers(document, "", {"results", "cameras"});
    Scenario scenario;
    if (document.contains("results")) scenario.results = parseResults(r, document["results"], "/results");
    if (document.contains("cameras")) {
        const auto& cameras = r.array(document["cameras"], "/cameras");
        for (std::size_t i = 0; i < cameras.size(); ++i)
            scenario.cameras.push_back(parseCamera(r, cameras[i], Reader::child("/cameras", i)));
    } else {
        scenario.cameras = builtinScenario().cameras;
    }
    return scenario;
}

Scenario loadScenarioFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw ScenarioError(path + ": cannot be opened");
    std::ostringstream content;
    content << file.rdbuf();
    if (file.bad()) throw ScenarioError(path + ": cannot be read");
    return parseScenario(content.str(), path);
}

}  // namespace frametick::virtualcam
