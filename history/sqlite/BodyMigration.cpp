#include "BodyMigration.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/BodyKey.h"

namespace frametick::history {
namespace {

// Kept as this step shipped: a later change of how serials are printed must not change
// what it did to old files.
constexpr std::string_view kCanonD30 = "EOS D30";
constexpr std::string_view kCanonOneD = "EOS-1D";
constexpr std::size_t kHexDigits = 4;
constexpr std::size_t kDecimalDigits = 5;
constexpr std::uint32_t kLowHalfLargest = 0xffff;

// Makers' first words that older builds recorded rightly as a make, when a product
// name began with them ("Canon EOS R5").
constexpr std::array<std::string_view, 14> kMakerWords{"CANON", "NIKON", "SONY", "FUJIFILM", "PENTAX", "RICOH", "OLYMPUS",
                                                       "OMSYSTEM", "PANASONIC", "LEICA", "SIGMA", "HASSELBLAD", "KODAK",
                                                       "SAMSUNG"};

struct Row {
    std::string make, model, serial, source;
    bool makeGuessed = false;  // a camera reading's make that was only its model's first word
    bool mended = false;       // its make or serial changes
};

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string_view firstWord(std::string_view text) { return text.substr(0, text.find(' ')); }

bool containsWord(std::string_view text, std::string_view word) {
    for (auto at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
        const auto end = at + word.size();
        if (end == text.size() || !(std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) return true;
    }
    return false;
}

bool hexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
bool decimalDigit(char c) { return c >= '0' && c <= '9'; }

// The number libexiv2 printed as "%04x%05d" of its halves; nothing for another text.
std::optional<std::uint32_t> d30FormValue(std::string_view serial) {
    if (serial.size() != kHexDigits + kDecimalDigits) return std::nullopt;
    std::uint32_t high = 0;
    std::uint32_t low = 0;
    for (std::size_t i = 0; i < kHexDigits; ++i) {
        if (!hexDigit(serial[i])) return std::nullopt;
        high = high * 16 + static_cast<std::uint32_t>(decimalDigit(serial[i]) ? serial[i] - '0' : serial[i] - 'a' + 10);
    }
    for (std::size_t i = kHexDigits; i < serial.size(); ++i) {
        if (!decimalDigit(serial[i])) return std::nullopt;
        low = low * 10 + static_cast<std::uint32_t>(serial[i] - '0');
    }
    if (low > kLowHalfLargest) return std::nullopt;
    return high << 16 | low;
}

std::string mendedCanonSerial(const Row& row) {
    if (row.source != "photo" || upper(firstWord(row.make)) != "CANON" || containsWord(row.model, kCanonD30))
        return row.serial;
    const auto value = d30FormValue(row.serial);
    if (!value) return row.serial;
    char text[16];
    std::snprintf(text, sizeof text, row.model.find(kCanonOneD) != std::string::npos ? "%06u" : "%010u", *value);
    return text;
}

bool makeWasGuessed(const Row& row) {
    if (row.source != "camera" || row.make.empty() || row.make != firstWord(row.model)) return false;
    const std::string word = upper(row.make);
    for (std::string_view maker : kMakerWords)
        if (word == maker) return false;
    return true;
}

}  // namespace

void mendBodies(sql::Database& db) {
    // One row per body's texts as recorded, not per reading: a body has many readings,
    // and each UPDATE finds its readings by the (make, model, serial, count) index.
    std::vector<Row> rows;
    {
        auto select = db.prepare("SELECT DISTINCT make, model, serial, source FROM reading");
        while (select.step()) {
            Row row;
            row.make = select.text(0);
            row.model = select.text(1);
            row.serial = select.text(2);
            row.source = select.text(3);
            rows.push_back(std::move(row));
        }
    }
    std::map<std::string, std::string> makeOfBody;  // a body's make, from a reading that named it
    std::vector<Row> recorded = rows;                // the texts the rows are found by
    for (Row& row : rows) {
        if (std::string serial = mendedCanonSerial(row); serial != row.serial) {
            row.serial = std::move(serial);
            row.mended = true;
        }
        if (makeWasGuessed(row)) {
            row.make.clear();
            row.makeGuessed = row.mended = true;
        } else if (!row.make.empty()) {
            makeOfBody.emplace(bodyKey(row.make, row.model, row.serial), row.make);
        }
    }
    // Rows are found by their texts as recorded (?2 to ?5). Every key is set before any
    // text is mended, so that no mended row is taken for another's.
    constexpr std::string_view kRecorded = " WHERE make = ?2 AND model = ?3 AND serial = ?4 AND source = ?5";
    auto setBody = db.prepare("UPDATE reading SET body = ?1" + std::string(kRecorded));
    auto setTexts = db.prepare("UPDATE OR IGNORE reading SET make = ?1, serial = ?6" + std::string(kRecorded));
    const auto bindRecorded = [](sql::Statement& statement, const Row& row) {
        statement.bind(2, row.make).bind(3, row.model).bind(4, row.serial).bind(5, row.source);
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Row& row = rows[i];
        const std::string body = bodyKey(row.make, row.model, row.serial);
        if (row.makeGuessed)
            if (const auto named = makeOfBody.find(body); named != makeOfBody.end()) row.make = named->second;
        setBody.bind(1, body);
        bindRecorded(setBody, recorded[i]);
        setBody.run();
        setBody.reset();
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].mended) continue;
        setTexts.bind(1, rows[i].make).bind(6, rows[i].serial);
        bindRecorded(setTexts, recorded[i]);
        setTexts.run();
        setTexts.reset();
    }
    // Made once the keys are in: kept up to date row by row, it made the step slow.
    db.execute("CREATE INDEX reading_body ON reading (body, shutter_count)");
}

}  // namespace frametick::history
