#include "PhotoReport.h"

#include <algorithm>
#include <cctype>

#include "Utf8Char.h"
#include "WearReport.h"
#include "camera/FieldTable.h"
#include "ui/CharacterClasses.h"

namespace frametick::app {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

nlohmann::ordered_json orNull(const std::optional<std::uint64_t>& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json orNull(const std::optional<std::string>& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string_view firstWord(std::string_view text) {
    const auto end = text.find(' ');
    return end == std::string_view::npos ? text : text.substr(0, end);
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

std::size_t utf8Length(std::string_view text, std::size_t i) { return utf8CharAt(text, i).length; }

void appendLine(std::string& out, std::string_view label, std::string_view value) {
    out += label;
    out += ' ';
    out += printable(value);
    out += '\n';
}

std::string countText(const photo::PhotoReading& reading) {
    if (reading.shutterCount && reading.mechanicalShutterCount)
        return std::to_string(*reading.shutterCount) + " (mechanical shutter " +
               std::to_string(*reading.mechanicalShutterCount) + ")";
    if (reading.shutterCount) return std::to_string(*reading.shutterCount);
    if (reading.mechanicalShutterCount) return std::to_string(*reading.mechanicalShutterCount) + " (mechanical shutter)";
    if (reading.imageCount) return photo::imageCountText(*reading.imageCount);
    return {};
}

bool validUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8Length(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string hexBytes(std::string_view bytes) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        hex += kDigits[static_cast<unsigned char>(c) >> 4];
        hex += kDigits[static_cast<unsigned char>(c) & 0xf];
    }
    return hex;
}

// "\u202e": a code point as JSON and the notes write it.
std::string escapedCodePoint(unsigned code) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string text = "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) text += kDigits[(code >> shift) & 0xf];
    return text;
}

}  // namespace

nlohmann::ordered_json photoJson(const photo::PhotoReading& r) {
    nlohmann::ordered_json j;
    j["file"] = r.file;
    // A name that is not UTF-8 prints with U+FFFD in `file`; its bytes, kept here,
    // name the file again.
    if (!validUtf8(r.file)) j["file_hex"] = hexBytes(r.file);
    j["make"] = r.make;
    j["model"] = r.model;
    j["serial_number"] = r.serialNumber;
    j["firmware_version"] = r.firmwareVersion;
    j["owner_name"] = r.ownerName;
    j["artist_name"] = r.artistName;
    j["copyright"] = r.copyright;
    j["date_taken"] = orNull(r.dateTaken);
    j["shutter_count"] = orNull(r.shutterCount);
    j["mechanical_shutter_count"] = orNull(r.mechanicalShutterCount);
    j["image_count"] = orNull(r.imageCount);
    const wear::Wear wear = photoWear(r);
    addWear(j, wear);
    j["count_source"] = r.countSource.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(r.countSource);
    j["count_taken"] = shownCount(r) || r.imageCount ? orNull(r.dateTaken) : nlohmann::ordered_json(nullptr);
    const std::string note = noteWithWear(r.note, wear);
    j["note"] = note.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(note);
    j["source"] = "photo";
    return j;
}

std::string jsonLine(const nlohmann::ordered_json& object) {
    const std::string dumped = object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    // The dump leaves DEL and the C1 controls (C2 80..C2 9F) raw; a terminal acts on
    // some of them. In a dump of valid UTF-8 they can only stand inside a string, and
    // C2 is never a continuation byte, so they are escaped where found.
    std::string line;
    line.reserve(dumped.size() + 1);
    for (std::size_t i = 0; i < dumped.size(); ++i) {
        const auto c = static_cast<unsigned char>(dumped[i]);
        const auto next = i + 1 < dumped.size() ? static_cast<unsigned char>(dumped[i + 1]) : 0u;
        if (c == 0x7F) {
            line += escapedCodePoint(0x7F);
        } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
            line += escapedCodePoint(next);
            ++i;
        } else {
            line += dumped[i];
        }
    }
    return line + "\n";
}

std::string productName(std::string_view make, std::string_view model) {
    // Makers pad these to a fixed width ("PENTAX K-30        ").
    make = trimmed(make);
    model = trimmed(model);
    const auto maker = firstWord(make);
    if (model.empty()) return std::string(make);
    if (maker.empty() || startsWithIgnoringCase(model, maker)) return std::string(model);
    return std::string(maker) + " " + std::string(model);
}

std::optional<std::uint64_t> shownCount(const photo::PhotoReading& reading) {
    return reading.shutterCount ? reading.shutterCount : reading.mechanicalShutterCount;
}

wear::Wear photoWear(const photo::PhotoReading& reading) {
    return wear::wearOfPhoto(reading.make, reading.model, reading.shutterCount, reading.mechanicalShutterCount);
}

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8Length(text, i);
        const auto c = static_cast<unsigned char>(text[i]);
        // C0 controls, DEL, and the C1 controls U+0080..U+009F (encoded C2 80..C2 9F).
        const bool control = length == 1 ? (c < 0x20 || c == 0x7F)
                                         : length == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if (length == 0 || control) {
            out += kReplacement;
            i += length == 0 ? 1 : length;
        } else if (const char32_t code = utf8CharAt(text, i).code; ui::isBidiControl(code)) {
            // Shown, not obeyed: "\u202e" in place of a right-to-left override.
            out += escapedCodePoint(static_cast<unsigned>(code));
            i += length;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

std::string plainPhotoReport(const photo::PhotoReading& r) {
    std::string out = "File: " + printable(r.file) + "\n";
    const std::string product = productName(r.make, r.model);
    for (const auto& row : kFieldLabels) {
        switch (row.field) {
            case Field::Edit1: appendLine(out, row.label, product); break;
            case Field::Edit2: appendLine(out, row.label, r.serialNumber); break;
            case Field::Edit3: appendLine(out, row.label, r.firmwareVersion); break;
            case Field::Edit4: {
                appendLine(out, row.label, countText(r));
                const std::string wear = wear::wearSentence(photoWear(r));
                if (!wear.empty()) out += wear + '\n';
                break;
            }
            case Field::Edit5: appendLine(out, row.label, r.ownerName); break;
            case Field::Edit6: appendLine(out, row.label, r.artistName); break;
            case Field::Edit7: appendLine(out, row.label, r.copyright); break;
        }
    }
    if (r.dateTaken) appendLine(out, "Taken:", *r.dateTaken);
    if (!r.countSource.empty()) appendLine(out, "Count from:", r.countSource);
    if (!r.note.empty()) appendLine(out, "Note:", r.note);
    return out;
}

void BodySummary::add(const photo::PhotoReading& reading) {
    std::string product = productName(reading.make, reading.model);
    if (product.empty() && reading.serialNumber.empty()) return;
    auto body = std::find_if(bodies_.begin(), bodies_.end(), [&](const Body& b) {
        return b.product == product && b.serial == reading.serialNumber;
    });
    if (body == bodies_.end())
        body = bodies_.insert(bodies_.end(),
                              Body{std::move(product), reading.serialNumber, 0, std::nullopt, std::nullopt, std::nullopt});
    ++body->photos;
    const auto count = shownCount(reading);
    if (count && (!body->highest || *count > *body->highest)) {
        body->highest = count;
        body->highestTaken = reading.dateTaken;
    }
    if (reading.imageCount && (!body->highestImageCount || *reading.imageCount > *body->highestImageCount))
        body->highestImageCount = reading.imageCount;
}

std::string BodySummary::plain() const {
    std::string out;
    for (const auto& b : bodies_) {
        std::string line = b.product.empty() ? "Unnamed body" : b.product;
        line += b.serial.empty() ? ", no serial number" : ", serial " + b.serial;
        line += ": " + std::to_string(b.photos) + (b.photos == 1 ? " photo read" : " photos read");
        if (b.highest) {
            line += ", highest count " + std::to_string(*b.highest);
            line += b.highestTaken ? ", taken " + *b.highestTaken : ", date not recorded";
        } else if (b.highestImageCount) {
            line += ", no shutter count, highest image count " + std::to_string(*b.highestImageCount);
        } else {
            line += ", no count";
        }
        out += printable(line) + "\n";
    }
    return out;
}

}  // namespace frametick::app
