#include "photo/ExifFields.h"

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <utility>
#include <vector>

#include "photo/ReadLimits.h"
#include "photo/Utf8Text.h"
#include "photo/makernotes/BodySerial.h"

namespace frametick::photo {
namespace {

// The EXIF fields read, by group and tag number (Exif.Image.Make is 0x010f of "Image").
struct MainTagInfo {
    std::string_view group;
    std::uint16_t tag;
};
enum MainTag : std::size_t { kMake, kModel, kSoftware, kArtist, kCopyright, kBodySerial, kOwner, kTaken, kTakenOffset };
constexpr std::array<MainTagInfo, 9> kMainTags{{
    {"Image", 0x010f},  // Make
    {"Image", 0x0110},  // Model
    {"Image", 0x0131},  // Software
    {"Image", 0x013b},  // Artist
    {"Image", 0x8298},  // Copyright
    {"Photo", 0xa431},  // BodySerialNumber
    {"Photo", 0xa430},  // CameraOwnerName
    {"Photo", 0x9003},  // DateTimeOriginal
    {"Photo", 0x9011},  // OffsetTimeOriginal
}};

// The maker-note tags read, by name (Exif.Canon.OwnerName, Exif.Nikon3.FirmwareVersion,
// ...): the first one with a value wins.
enum MakerName : std::size_t { kMakerOwner, kMakerFirmware };
constexpr std::array<std::string_view, 2> kMakerNames{"OwnerName", "FirmwareVersion"};

// The maker-note tags that hold the body's serial, by libexiv2's group, where ExifTool
// reads its SerialNumber. Not by name: libexiv2 also names Fujifilm's internal serial
// (0x0010) "SerialNumber", and that is not the number on the body. Where a maker
// writes two, the later one wins, as in ExifTool, which keeps the last one it meets.
struct MakerSerialTag {
    std::string_view group;
    std::uint16_t tag;
    SerialForm form;
};
constexpr std::array kMakerSerialTags{
    MakerSerialTag{"Canon", 0x000c, SerialForm::CanonNumber},
    MakerSerialTag{"Nikon3", 0x001d, SerialForm::Text},
    MakerSerialTag{"Nikon3", 0x00a0, SerialForm::Text},  // the older bodies' ("No= 20025585")
    MakerSerialTag{"OlympusEq", 0x0101, SerialForm::Text},  // Olympus and OM System: the Equipment directory's
    MakerSerialTag{"Pentax", 0x0229, SerialForm::Text},
    MakerSerialTag{"PentaxDng", 0x0229, SerialForm::Text},
    MakerSerialTag{"Sigma", 0x0002, SerialForm::Text},
};

std::optional<std::size_t> makerSerialIndex(const std::string& group, std::uint16_t tag) {
    for (std::size_t i = 0; i < kMakerSerialTags.size(); ++i)
        if (kMakerSerialTags[i].tag == tag && kMakerSerialTags[i].group == group) return i;
    return std::nullopt;
}

// For one group: the tag numbers libexiv2 gives each of kMakerNames; none when the
// group is not a maker note's.
struct MakerTagNumbers {
    std::array<std::vector<std::uint16_t>, kMakerNames.size()> tags;
};

constexpr std::uint16_t kEndOfTagList = 0xffff;

MakerTagNumbers makerTagNumbers(const std::string& group) {
    MakerTagNumbers numbers;
    if (!Exiv2::ExifTags::isMakerGroup(group)) return numbers;
    for (const Exiv2::TagInfo* info = Exiv2::ExifTags::tagList(group); info && info->tag_ != kEndOfTagList; ++info)
        for (std::size_t k = 0; k < kMakerNames.size(); ++k)
            if (info->name_ && kMakerNames[k] == info->name_) numbers.tags[k].push_back(info->tag_);
    return numbers;
}

// A tag's text, or empty when the photo lacks it.
std::string textOf(const Exiv2::Exifdatum* datum) {
    if (!datum || datum->count() == 0) return {};
    // A damaged file's text may be a long array of numbers: printed whole, megabytes.
    // Printed to just past the limit, the reader cuts it and says so.
    if (datum->typeId() != Exiv2::asciiString && datum->count() > static_cast<long>(kMaxTextBytes)) {
        std::string text;
        for (long i = 0; i < datum->count() && text.size() <= kMaxTextBytes; ++i)
            text += (i == 0 ? "" : " ") + datum->toString(i);
        return text;
    }
    return datum->toString();
}

// A maker-note value printed as libexiv2 prints it.
std::string makerValue(const Exiv2::ExifData& exif, const Exiv2::Exifdatum& datum) {
    const bool text = datum.typeId() == Exiv2::asciiString || datum.typeId() == Exiv2::undefined;
    return cleanText(text ? datum.toString() : datum.print(&exif));
}

// A serial tag's value in the form ExifTool prints; empty when it holds none.
std::string serialValue(const Exiv2::Exifdatum& datum, SerialForm form, std::string_view model) {
    if (form == SerialForm::Text) return cleanText(datum.toString());
    // Canon's: an unsigned 32-bit number (libexiv2 prints it as the D30 wrote it, for
    // every body). A CRW's CIFF record holds a second number after it.
    if (datum.count() < 1 || datum.typeId() != Exiv2::unsignedLong) return {};
    return canonSerialText(static_cast<std::uint32_t>(datum.toLong(0)), model);
}

// The value's bytes as held, NULs included (a text's printed form stops at the first).
std::string rawTextOf(const Exiv2::Exifdatum* datum) {
    if (!datum || datum->size() == 0) return {};
    std::string bytes(static_cast<std::size_t>(datum->size()), '\0');
    datum->copy(reinterpret_cast<Exiv2::byte*>(bytes.data()), Exiv2::invalidByteOrder);
    return bytes;
}

std::string firstOf(std::string a, std::string b) { return a.empty() ? b : a; }

// Canon writes "Firmware Version 1.2.0"; the version is what a reader wants.
std::string withoutFirmwarePrefix(std::string text) {
    constexpr std::string_view kPrefixes[] = {"Firmware Version ", "Firmware version ", "Firmware "};
    for (std::string_view prefix : kPrefixes)
        if (text.starts_with(prefix) && text.size() > prefix.size()) return text.substr(prefix.size());
    return text;
}

void appendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else {
        out += static_cast<char>(0xc0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3f));
    }
}

std::string copyrightText(std::string_view raw) {
    std::string out;
    while (!raw.empty()) {
        const auto end = raw.find('\0');
        std::string part = cleanText(raw.substr(0, end));
        if (!part.empty()) out += (out.empty() ? "" : "; ") + part;
        if (end == std::string_view::npos) break;
        raw.remove_prefix(end + 1);
    }
    return out;
}

bool digits(std::string_view text, std::size_t at, std::size_t count, int& value) {
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

}  // namespace

std::string cleanText(std::string_view raw) {
    raw = raw.substr(0, raw.find('\0'));
    std::string kept;
    for (char c : raw)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) kept += c;
    // Old bodies write Latin-1; the reading's texts are UTF-8. A text longer than the
    // reading keeps is judged by the part kept: one cut inside its last character at
    // the bound (the TIFF guard keeps a byte past it) is still UTF-8, cut there later.
    const std::size_t valid = validUtf8Length(kept);
    const bool utf8 = valid == kept.size() || (kept.size() > kMaxTextBytes && valid >= utf8CutPoint(kept, kMaxTextBytes));
    if (!utf8) {
        std::string converted;
        for (char c : kept) appendUtf8(converted, static_cast<unsigned char>(c));
        kept = std::move(converted);
    }
    const auto first = kept.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return kept.substr(first, kept.find_last_not_of(' ') - first + 1);
}

std::optional<std::string> isoDate(std::string_view date, std::string_view offset) {
    // YYYY:MM:DD HH:MM:SS
    constexpr std::array<std::size_t, 6> kAt{0, 5, 8, 11, 14, 17};
    constexpr std::array<std::size_t, 6> kWidth{4, 2, 2, 2, 2, 2};
    constexpr std::array<int, 6> kLow{1, 1, 1, 0, 0, 0};
    constexpr std::array<int, 6> kHigh{9999, 12, 31, 23, 59, 60};
    constexpr std::string_view kSeparators = " :: ::";  // the character before each field (the first has none)
    if (date.size() < 19) return std::nullopt;
    for (std::size_t i = 0; i < kAt.size(); ++i) {
        int value = 0;
        if (!digits(date, kAt[i], kWidth[i], value) || value < kLow[i] || value > kHigh[i]) return std::nullopt;
        if (i > 0 && date[kAt[i] - 1] != kSeparators[i]) return std::nullopt;
    }
    std::string iso(date.substr(0, 19));
    iso[4] = '-';
    iso[7] = '-';
    iso[10] = 'T';
    // "+HH:MM" or "-HH:MM", when the photo records its offset from UTC.
    int hours = 0;
    int minutes = 0;
    if (offset.size() >= 6 && (offset[0] == '+' || offset[0] == '-') && digits(offset, 1, 2, hours) &&
        offset[3] == ':' && digits(offset, 4, 2, minutes) && hours <= 14 && minutes < 60)
        iso += offset.substr(0, 6);
    return iso;
}

bool fillFields(const Exiv2::ExifData& exif, PhotoReading& reading) {
    // One pass over the metadata, matching group and tag number: a look-up by key walks
    // the whole list and builds every entry's key text, and naming a maker-note entry
    // formats a number for each tag libexiv2 does not know; done per field, that cost
    // more than libexiv2's own decoding.
    std::array<const Exiv2::Exifdatum*, kMainTags.size()> main{};
    std::array<std::string, kMakerNames.size()> maker;
    std::array<const Exiv2::Exifdatum*, kMakerSerialTags.size()> serialTags{};
    std::vector<std::pair<std::string, MakerTagNumbers>> groups;  // the maker groups met so far
    for (const Exiv2::Exifdatum& datum : exif) {
        const std::string group = datum.groupName();
        const std::uint16_t tag = datum.tag();
        bool standard = false;
        for (std::size_t i = 0; i < kMainTags.size(); ++i) {
            if (kMainTags[i].group != group) continue;
            standard = true;
            if (kMainTags[i].tag == tag && !main[i]) main[i] = &datum;
        }
        if (standard) continue;
        if (const auto serial = makerSerialIndex(group, tag); serial && !serialTags[*serial]) serialTags[*serial] = &datum;
        auto known = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == group; });
        if (known == groups.end()) known = groups.insert(groups.end(), {group, makerTagNumbers(group)});
        for (std::size_t k = 0; k < kMakerNames.size(); ++k) {
            const auto& numbers = known->second.tags[k];
            if (!maker[k].empty() || std::find(numbers.begin(), numbers.end(), tag) == numbers.end()) continue;
            maker[k] = makerValue(exif, datum);
        }
    }
    const auto text = [&](MainTag which) { return textOf(main[which]); };
    reading.make = cleanText(text(kMake));
    reading.model = cleanText(text(kModel));
    // EXIF's BodySerialNumber before the maker note's, as in ExifTool: its EXIF
    // directory holds the maker note before 0xa431, and the last value met wins.
    std::string makerSerial;
    for (std::size_t i = 0; i < kMakerSerialTags.size(); ++i)
        if (serialTags[i])
            if (auto value = serialValue(*serialTags[i], kMakerSerialTags[i].form, reading.model); !value.empty())
                makerSerial = std::move(value);
    reading.serialNumber = firstOf(cleanText(text(kBodySerial)), makerSerial);
    reading.ownerName = firstOf(cleanText(text(kOwner)), maker[kMakerOwner]);
    reading.artistName = cleanText(text(kArtist));
    reading.copyright = copyrightText(rawTextOf(main[kCopyright]));
    reading.firmwareVersion = withoutFirmwarePrefix(firstOf(maker[kMakerFirmware], cleanText(text(kSoftware))));
    reading.dateTaken = isoDate(text(kTaken), text(kTakenOffset));
    return !reading.serialNumber.empty() && cleanText(text(kBodySerial)).empty();
}

}  // namespace frametick::photo
