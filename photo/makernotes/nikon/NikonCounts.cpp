// Nikon: the total from tag 0x00a7, the mechanical count of the bodies that keep one
// apart (tag 0x0037), and the copy of the total inside the enciphered shot-info block
// (tag 0x0091), read when tag 0x00a7 says the count is not available.

#include <string>
#include <string_view>
#include <vector>

#include "photo/makernotes/ByteReader.h"
#include "photo/makernotes/MakerNote.h"
#include "photo/makernotes/nikon/NikonCipher.h"
#include "photo/makernotes/nikon/NikonShotInfo.h"

namespace frametick::photo {

namespace {
constexpr std::uint16_t kSerialNumberTag = 0x001d;
constexpr std::uint16_t kMechanicalCountTag = 0x0037;
constexpr std::uint16_t kShotInfoTag = 0x0091;
constexpr std::uint16_t kShutterCountTag = 0x00a7;
// What a body writes into tag 0x00a7 when it has no count to give.
constexpr std::uint32_t kCountNotAvailable = 0xfffff7ff;
constexpr std::size_t kVersionLength = 4;
constexpr std::size_t kFirmwareLength = 5;  // "1.01a"; longer texts begin the same way

constexpr const char* kTotalSource = "Nikon 0x00a7 ShutterCount";
constexpr const char* kMechanicalSource = "Nikon 0x0037 MechanicalShutterCount";
constexpr const char* kShotInfoSource = "Nikon 0x0091 ShotInfo ShutterCount";

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
    return text;
}

// An ASCII tag's text up to its first NUL.
std::string_view asciiText(const std::vector<std::uint8_t>& bytes) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return text.substr(0, text.find('\0'));
}

std::optional<std::uint32_t> oneU32(const MakerNote& note, std::uint16_t tag, std::string& failure,
                                    std::string_view what) {
    const auto* bytes = note.find(tag);
    if (!bytes) return std::nullopt;
    if (bytes->size() != 4) {
        failure = "The Nikon " + std::string(what) + " tag holds " + std::to_string(bytes->size()) +
                  " bytes instead of 4.";
        return std::nullopt;
    }
    return ByteReader(*bytes, note.littleEndian).u32(0);
}

bool isDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// Deciphered firmware texts read "1.01a" or "01.00.00": a digit, then a dot after one or
// two digits. Anything else means the key was wrong.
bool looksLikeFirmware(const std::uint8_t* t) {
    return isDigit(t[0]) && (t[1] == '.' || (isDigit(t[1]) && t[2] == '.'));
}

struct ShotInfoResult {
    std::optional<std::uint64_t> count;
    std::string failure;  // why a block that should hold a count gave none
};

ShotInfoResult shotInfoCount(const MakerNote& note, std::optional<std::uint32_t> shutterCount) {
    const auto* block = note.find(kShotInfoTag);
    if (!block) return {};
    // Without tag 0x00a7 the block is only worth a word when it is known to hold a count.
    const bool keyed = shutterCount.has_value();
    if (block->size() < kVersionLength) {
        if (!keyed) return {};
        return {std::nullopt, "The Nikon shot-info block is too short to hold its version."};
    }
    const std::string_view version(reinterpret_cast<const char*>(block->data()), kVersionLength);
    const auto* layout = nikon::findShotInfoLayout(version, block->size());
    if (!layout) {
        if (!keyed || nikon::isKnownShotInfoVersion(version)) return {};  // a block without a count
        return {std::nullopt, "The Nikon shot-info block has a version this reader does not know."};
    }
    const auto* serialTag = note.find(kSerialNumberTag);
    const auto key = serialTag ? nikon::serialKey(asciiText(*serialTag), trimmed(note.model)) : std::nullopt;
    if (!key) return {std::nullopt, "The Nikon shot-info block cannot be deciphered without the body's serial number."};
    if (!shutterCount) return {std::nullopt, "The Nikon shot-info block cannot be deciphered without tag 0x00a7."};
    const nikon::NikonCipher cipher(*key, *shutterCount);

    // Decipher only what is read: the firmware text and the count field.
    std::vector<std::uint8_t> plain(*block);
    auto decipher = [&](std::size_t offset, std::size_t length) {
        cipher.apply(std::span(plain).subspan(offset, length), offset - nikon::kShotInfoCipherStart);
    };
    std::string_view firmware;
    const std::size_t firmwareEnd = nikon::kShotInfoCipherStart + kFirmwareLength;
    if (layout->opensWithFirmware) {
        if (plain.size() < firmwareEnd) return {std::nullopt, "The Nikon shot-info block is shorter than its version needs."};
        decipher(nikon::kShotInfoCipherStart, firmwareEnd - nikon::kShotInfoCipherStart);
        if (!looksLikeFirmware(plain.data() + nikon::kShotInfoCipherStart))
            return {std::nullopt, "The Nikon shot-info block does not decipher with this body's serial number and count."};
        firmware = std::string_view(reinterpret_cast<const char*>(plain.data()) + nikon::kShotInfoCipherStart,
                                    firmwareEnd - nikon::kShotInfoCipherStart);
    }
    for (const auto& field : layout->counts) {
        if (field.width == 0) break;
        if (!firmware.starts_with(field.firmwarePrefix)) continue;
        if (field.offset + std::size_t{field.width} > plain.size())
            return {std::nullopt, "The Nikon shot-info block is shorter than its version needs."};
        decipher(field.offset, field.width);
        const ByteReader reader(plain, false);  // shot-info numbers are big-endian
        if (field.width == 2) return {*reader.u16(field.offset), {}};
        return {*reader.u32(field.offset), {}};
    }
    return {};  // a firmware whose count position is not known
}
}  // namespace

DecodedCounts decodeNikonCounts(const MakerNote& note) {
    DecodedCounts result;
    std::string totalFailure;
    std::string mechanicalFailure;
    const auto total = oneU32(note, kShutterCountTag, totalFailure, "shutter count");
    const auto mechanical = oneU32(note, kMechanicalCountTag, mechanicalFailure, "mechanical shutter count");
    if (mechanical) result.mechanical = FoundCount{*mechanical, CountKind::MechanicalOnly, kMechanicalSource};

    if (total && *total != kCountNotAvailable) {
        result.total = FoundCount{*total, CountKind::Total, kTotalSource};
        return result;
    }
    // No usable tag 0x00a7: the shot-info block's copy is the only other source, and
    // it is keyed by tag 0x00a7 itself, so it can help only when that tag holds the
    // "not available" mark.
    const auto fromShotInfo = shotInfoCount(note, total);
    if (fromShotInfo.count) {
        result.total = FoundCount{*fromShotInfo.count, CountKind::Total, kShotInfoSource};
        return result;
    }
    if (!totalFailure.empty()) result.failure = totalFailure;
    else if (!fromShotInfo.failure.empty()) result.failure = fromShotInfo.failure;
    else if (total) result.failure = "The Nikon maker note marks its shutter count as not available.";
    else if (!mechanicalFailure.empty()) result.failure = mechanicalFailure;
    if (result.mechanical) result.failure.clear();  // a count was found after all
    return result;
}

}  // namespace frametick::photo
