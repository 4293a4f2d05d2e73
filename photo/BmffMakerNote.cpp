/*
 * Finds Canon's metadata in an ISO base media file by walking its boxes through `ReadAt`, so only
 * box headers, uuid values and the wanted contents are read. The path is fixed: a leading "ftyp",
 * then "moov", then the uuid box with Canon's id, then CMT1 to CMT4 inside it. Each level passes
 * its own end down as the limit, so a child cannot claim bytes beyond its parent. A separate step
 * takes the bytes of one such box and locates the first directory behind its TIFF header.
 */
#include "photo/BmffMakerNote.h"

#include <array>
#include <cstring>
#include <string_view>

namespace frametick::photo {
namespace {

constexpr std::size_t kBoxHeader = 8;       // 32-bit size, four-letter type
constexpr std::size_t kLargeSize = 8;       // a 64-bit size after the header when size is 1
constexpr std::size_t kUuidSize = 16;
constexpr std::size_t kTiffHeader = 8;      // byte order, 42, offset of the first directory
constexpr std::uint16_t kTiffMagic = 42;
// Bounds on the walk, far above what any camera writes, so a crafted file cannot
// make it long.
constexpr int kMaxBoxesPerLevel = 256;
// Canon's metadata uuid box (85c0b687-820f-11e0-8111-f4ce462b6a48).
constexpr std::array<std::uint8_t, kUuidSize> kCanonUuid = {0x85, 0xc0, 0xb6, 0x87, 0x82, 0x0f, 0x11, 0xe0,
                                                            0x81, 0x11, 0xf4, 0xce, 0x46, 0x2b, 0x6a, 0x48};

struct Box {
    std::string_view type;  // points into `typeBytes`
    std::array<char, 4> typeBytes{};
    std::uint64_t contentStart = 0;
    std::uint64_t end = 0;
};

std::uint64_t bigEndian(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) value = (value << 8) | bytes[at + i];
    return value;
}

// The box at `offset`, which must end by `limit`; nothing when it is malformed.
std::optional<Box> boxAt(const ReadAt& read, std::uint64_t offset, std::uint64_t limit) {
    // The order matters: the subtraction is unsigned and would wrap to a huge number if `limit`
    // lay before `offset`.
    if (limit < offset || limit - offset < kBoxHeader) return std::nullopt;
    // One read covers both header forms. A small box at the end of the file may yield fewer than
    // 16 bytes, so the full length is demanded only when the size field is 1.
    const std::vector<std::uint8_t> head = read(offset, kBoxHeader + kLargeSize);
    if (head.size() < kBoxHeader) return std::nullopt;
    Box box;
    std::memcpy(box.typeBytes.data(), head.data() + 4, 4);
    std::uint64_t size = bigEndian(head, 0, 4);
    std::uint64_t header = kBoxHeader;
    if (size == 1) {
        if (head.size() < kBoxHeader + kLargeSize) return std::nullopt;
        size = bigEndian(head, kBoxHeader, kLargeSize);
        header += kLargeSize;
    } else if (size == 0) {
        size = limit - offset;  // to the end of what holds it
    }
    // `size` counts the header too, so 8 is an empty box and 4 is malformed. Since an accepted box
    // ends at least 8 bytes past its start, the walk moves forward. Comparing with `limit -
    // offset` avoids an overflow that `offset + size` could have with a 64-bit size.
    if (size < header || size > limit - offset) return std::nullopt;
    box.contentStart = offset + header;
    box.end = offset + size;
    return box;
}

bool isType(const Box& box, std::string_view type) {
    return std::string_view(box.typeBytes.data(), box.typeBytes.size()) == type;
}

// The first box of `type` among the boxes from `start` to `end`.
std::optional<Box> findChild(const ReadAt& read, std::uint64_t start, std::uint64_t end, std::string_view type,
                             const std::array<std::uint8_t, kUuidSize>* uuid = nullptr) {
    std::uint64_t offset = start;
    for (int i = 0; i < kMaxBoxesPerLevel && offset < end; ++i) {
        const std::optional<Box> box = boxAt(read, offset, end);
        if (!box) return std::nullopt;
        if (isType(*box, type)) {
            if (uuid == nullptr) return box;
            // A uuid box with another id is passed over and the walk goes on, as a level may hold
            // several of them.
            const std::vector<std::uint8_t> id = read(box->contentStart, kUuidSize);
            if (box->end - box->contentStart >= kUuidSize && id.size() == kUuidSize &&
                std::equal(id.begin(), id.end(), uuid->begin()))
                return box;
        }
        offset = box->end;
    }
    return std::nullopt;
}

std::vector<std::uint8_t> contents(const ReadAt& read, const Box& box) {
    const std::uint64_t size = box.end - box.contentStart;
    // Tested before the read, so a large claimed size allocates nothing. Too large and cut short
    // both come back empty, which callers see as an absent box.
    if (size > kMaxCanonMetadataBox) return {};
    std::vector<std::uint8_t> bytes = read(box.contentStart, static_cast<std::size_t>(size));
    if (bytes.size() != size) return {};
    return bytes;
}

}  // namespace

std::optional<CanonMetadataBoxes> findCanonMetadataBoxes(std::uint64_t fileSize, const ReadAt& read) {
    const std::optional<Box> first = boxAt(read, 0, fileSize);
    if (!first || !isType(*first, "ftyp")) return std::nullopt;
    const std::optional<Box> moov = findChild(read, first->end, fileSize, "moov");
    if (!moov) return std::nullopt;
    const std::optional<Box> canon = findChild(read, moov->contentStart, moov->end, "uuid", &kCanonUuid);
    if (!canon) return std::nullopt;
    // The child boxes follow the 16-byte id. findChild has checked that the box holds those bytes,
    // so `start` is at most `canon->end`.
    const std::uint64_t start = canon->contentStart + kUuidSize;
    CanonMetadataBoxes boxes;
    const std::pair<std::string_view, std::vector<std::uint8_t>*> wanted[] = {
        {"CMT1", &boxes.cmt1}, {"CMT2", &boxes.cmt2}, {"CMT3", &boxes.cmt3}, {"CMT4", &boxes.cmt4}};
    bool any = false;
    for (const auto& [type, into] : wanted)
        if (const std::optional<Box> box = findChild(read, start, canon->end, type)) {
            *into = contents(read, *box);
            // A box that was found but gave no bytes doesn't count; one with contents is enough
            // for a result.
            any = any || !into->empty();
        }
    if (!any) return std::nullopt;
    return boxes;
}

std::optional<TiffMakerNote> makerNoteOfTiff(std::span<const std::uint8_t> tiff) {
    if (tiff.size() < kTiffHeader) return std::nullopt;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return std::nullopt;
    // `i` counts from the least significant byte. For the bytes 00 2A in "MM" order, i = 0 picks
    // the second byte, giving 42. There is no range check here: the calls below stay within the 8
    // bytes checked above.
    auto number = [&](std::size_t at, std::size_t width) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < width; ++i) {
            const std::uint32_t byte = tiff[at + (little ? i : width - 1 - i)];
            value |= byte << (8 * i);
        }
        return value;
    };
    if (number(2, 2) != kTiffMagic) return std::nullopt;
    const std::uint32_t directory = number(4, 4);
    // An offset of 8 puts the directory right after the header; a smaller one would overlap it.
    // One equal to the size is refused, so the returned span is never empty. It views the caller's
    // bytes, which must outlive it.
    if (directory < kTiffHeader || directory >= tiff.size()) return std::nullopt;
    return TiffMakerNote{tiff.subspan(directory), directory, little};
}

}  // namespace frametick::photo
