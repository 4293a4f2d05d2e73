// Sony: the count inside the enciphered tag 0x9050, or, for older A-mount bodies, inside
// tag 0x0020 (not enciphered). Where both exist, 0x9050 is the newer record and wins.

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "photo/makernotes/ByteReader.h"
#include "photo/makernotes/MakerNote.h"
#include "photo/makernotes/sony/SonyCipher.h"
#include "photo/makernotes/sony/SonyLayouts.h"

namespace frametick::photo {

namespace {
constexpr std::uint16_t kTag9050 = 0x9050;
constexpr std::uint16_t kTag0020 = 0x0020;
constexpr std::uint16_t kMoreInfoCountBlock = 0x0201;
constexpr std::size_t kMoreInfoHeader = 4;      // entry count, data length
constexpr std::size_t kMoreInfoEntry = 4;       // block ID, block offset
constexpr std::uint16_t kMoreInfoMaxEntries = 50;  // more means the index is corrupt
constexpr std::size_t kMoreInfoLastBlockEnd = 0xffff;  // offsets are 16-bit

constexpr const char* kSource9050 = "Sony 0x9050 ShutterCount";
constexpr const char* kSource0020 = "Sony 0x0020 ShutterCount";

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
    return text;
}

struct Outcome {
    std::optional<std::uint64_t> count;
    std::string failure;
    CountKind kind = CountKind::Total;
};

constexpr char kUnknownModel[] =
    "This Sony model is newer than this Frametick's table of Sony layouts, so its shutter count is not read "
    "rather than guessed.";
constexpr char kNoModel[] =
    "The photo names no model, so which layout its Sony 0x9050 block is in cannot be told.";
constexpr char kElectronicFrame[] =
    "This photo was not taken with the mechanical shutter, and this Sony model writes its shutter count only in "
    "photos that were.";

// Both blocks keep their numbers little-endian whatever the maker note's byte order.
std::optional<std::uint32_t> maskedCount(std::span<const std::uint8_t> bytes, std::size_t offset) {
    const auto value = ByteReader(bytes, true).u32(offset);
    if (!value) return std::nullopt;
    return *value & sony::kCountMask;
}

bool isMechanicalFrame(const std::vector<std::uint8_t>& block) {
    return block.size() >= sony::kMechanicalFrameMarkBytes &&
           std::all_of(block.begin(), block.begin() + sony::kMechanicalFrameMarkBytes,
                       [](std::uint8_t b) { return b == 0; });
}

Outcome countFrom9050(const std::vector<std::uint8_t>& block, std::string_view model) {
    if (sony::isCompact(model)) return {};  // the compacts' block holds no count
    if (model.empty()) return {std::nullopt, kNoModel};
    const auto* row = sony::sonyModel(model);
    if (!row) return {std::nullopt, kUnknownModel};
    const auto* layout = row->layout;
    if (!layout) return {};  // this body's block holds no count
    if (block.size() < std::size_t{layout->countOffset} + 4)
        return {std::nullopt, "The Sony 0x9050 block is too short to hold its shutter count."};
    if (layout->mechanicalFramesOnly && !isMechanicalFrame(block)) return {std::nullopt, kElectronicFrame};
    std::array<std::uint8_t, 4> field{};
    std::copy_n(block.begin() + layout->countOffset, field.size(), field.begin());
    sony::decipher(field);
    return {maskedCount(field, 0), {}, layout->kind};
}

// The "more info" directory: an index of (block ID, offset) pairs, then the blocks; a
// block ends where the next one begins, or at the directory's stated data length.
Outcome countFromMoreInfo(std::span<const std::uint8_t> dir, std::string_view model) {
    const ByteReader reader(dir, true);
    const auto entries = reader.u16(0);
    auto dataLength = reader.u16(2);
    if (!entries || !dataLength) return {std::nullopt, "The Sony 0x0020 block is too short to hold its index."};
    if (*entries > kMoreInfoMaxEntries) return {std::nullopt, "The Sony 0x0020 block's index is corrupt."};
    if (dir.size() < kMoreInfoHeader + std::size_t{*entries} * kMoreInfoEntry)
        return {std::nullopt, "The Sony 0x0020 block is too short to hold its index."};
    std::size_t length = std::min<std::size_t>(*dataLength, dir.size());
    std::vector<std::size_t> offsets;
    std::optional<std::size_t> countBlock;
    for (std::size_t i = 0; i < *entries; ++i) {
        const std::size_t at = kMoreInfoHeader + i * kMoreInfoEntry;
        const std::size_t offset = *reader.u16(at + 2);
        if (offset > length && offset <= dir.size()) length = dir.size();  // a stated length too small
        offsets.push_back(offset);
        if (*reader.u16(at) == kMoreInfoCountBlock && !countBlock) countBlock = offset;
    }
    if (!countBlock || *countBlock > dir.size()) return {};
    std::sort(offsets.begin(), offsets.end());
    // Two blocks that start at the same offset: which one holds the bytes cannot be told,
    // so both count as empty.
    const auto next = std::upper_bound(offsets.begin(), offsets.end(), *countBlock);
    const bool shared = std::count(offsets.begin(), offsets.end(), *countBlock) > 1;
    std::size_t end = std::min(next == offsets.end() ? kMoreInfoLastBlockEnd : *next, length);
    if (shared || end < *countBlock) end = *countBlock;
    const std::size_t fieldOffset = sony::moreInfoCountOffset(model);
    if (end - *countBlock < fieldOffset + 4)
        return {std::nullopt, "The Sony 0x0020 block is too short to hold its shutter count."};
    return {maskedCount(dir.subspan(*countBlock, end - *countBlock), fieldOffset), {}};
}

Outcome countFrom0020(const std::vector<std::uint8_t>& block, std::string_view model) {
    const bool focusInfo = std::find(std::begin(sony::kFocusInfoLengths), std::end(sony::kFocusInfoLengths),
                                     block.size()) != std::end(sony::kFocusInfoLengths);
    if (!focusInfo) return countFromMoreInfo(block, model);
    const auto offset = sony::focusInfoCountOffset(model);
    if (!offset) return {};  // the other DSLR-A bodies keep no count there
    return {maskedCount(block, *offset), {}};  // the block's length covers the offset
}
}  // namespace

DecodedCounts decodeSonyCounts(const MakerNote& note) {
    DecodedCounts result;
    const std::string_view model = trimmed(note.model);
    std::string failure;
    const std::pair<std::uint16_t, const char*> sources[] = {{kTag9050, kSource9050}, {kTag0020, kSource0020}};
    for (const auto& [tag, source] : sources) {
        const auto* block = note.find(tag);
        if (!block) continue;
        const auto outcome = tag == kTag9050 ? countFrom9050(*block, model) : countFrom0020(*block, model);
        if (outcome.count) {
            result.total = FoundCount{*outcome.count, outcome.kind, source};
            return result;
        }
        if (failure.empty()) failure = outcome.failure;
    }
    result.failure = failure;
    return result;
}

}  // namespace frametick::photo
