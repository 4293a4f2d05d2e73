#include "MetadataSpan.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace frametick::cardcount {
namespace {

// An offset holds() has checked against the bytes held, so within the vector: only the
// type narrows, where size_t is 32 bits.
constexpr std::size_t index(std::uint64_t offset) { return static_cast<std::size_t>(offset); }

// No directory or value of a photo's metadata is larger; past it, an entry is taken
// as pointing at image data (or as garbage) and not read.
constexpr std::uint64_t kMaxValueSize = 4u << 20;
constexpr std::size_t kMaxDirectories = 16;
constexpr std::uint16_t kMaxEntries = 1024;

namespace tiff_tag {
constexpr std::uint16_t kExifIfd = 0x8769;
constexpr std::uint16_t kGpsIfd = 0x8825;
constexpr std::uint16_t kSubIfds = 0x014A;
constexpr std::uint16_t kStripOffsets = 0x0111;
constexpr std::uint16_t kTileOffsets = 0x0144;
}  // namespace tiff_tag

// Bytes of each TIFF type, by type code (1..13).
constexpr std::array<std::uint8_t, 14> kTypeSize{0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};

class Reader {
public:
    Reader(const PartialFile& file, bool bigEndian) : file_(file), big_(bigEndian) {}

    std::optional<std::uint32_t> u32(std::uint64_t at) const { return value(at, 4); }
    // A 16-bit or a 32-bit field, as a box's version says.
    std::optional<std::uint32_t> u16or32(std::uint64_t at, bool wide) const {
        if (wide) return u32(at);
        const auto v = u16(at);
        return v ? std::optional<std::uint32_t>(*v) : std::nullopt;
    }
    std::optional<std::uint16_t> u16(std::uint64_t at) const {
        const auto v = value(at, 2);
        return v ? std::optional<std::uint16_t>(static_cast<std::uint16_t>(*v)) : std::nullopt;
    }

private:
    std::optional<std::uint32_t> value(std::uint64_t at, unsigned size) const {
        if (!file_.holds({at, size})) return std::nullopt;
        std::uint32_t v = 0;
        for (unsigned i = 0; i < size; ++i) {
            const std::uint32_t byte = file_.bytes[index(at + (big_ ? i : size - 1 - i))];
            v = (v << 8) | byte;
        }
        return v;
    }
    const PartialFile& file_;
    bool big_;
};

bool bytesAre(const PartialFile& file, std::uint64_t at, std::string_view magic) {
    return file.holds({at, magic.size()}) &&
           std::equal(magic.begin(), magic.end(), file.bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

void need(MetadataNeeds& missing, const PartialFile& file, ByteRange range) {
    if (range.end() > file.fileSize || range.end() < range.offset) missing.pastTheEnd = true;
    if (range.offset >= file.fileSize) return;
    range.size = std::min(range.size, file.fileSize - range.offset);
    if (range.size == 0 || file.holds(range)) return;
    missing.ranges.push_back(range);
}

void tiffMissing(const PartialFile& file, std::uint64_t base, MetadataNeeds& missing) {
    if (!file.holds({base, 8})) return need(missing, file, {base, 8});
    const bool big = file.bytes[index(base)] == 'M';
    const Reader r(file, big);
    std::vector<std::uint64_t> pending{base + *r.u32(base + 4)};
    std::size_t walked = 0;
    while (!pending.empty() && walked < kMaxDirectories) {
        const std::uint64_t dir = pending.back();
        pending.pop_back();
        ++walked;
        const auto count = r.u16(dir);
        if (!count) {
            need(missing, file, {dir, 2});
            continue;
        }
        if (*count == 0 || *count > kMaxEntries) continue;
        const ByteRange table{dir, 2 + 12ull * *count + 4};
        if (!file.holds(table)) {
            need(missing, file, table);
            continue;
        }
        for (std::uint16_t i = 0; i < *count; ++i) {
            const std::uint64_t entry = dir + 2 + 12ull * i;
            const std::uint16_t tag = *r.u16(entry);
            const std::uint16_t type = *r.u16(entry + 2);
            const std::uint32_t n = *r.u32(entry + 4);
            const std::uint64_t size = type < kTypeSize.size() ? std::uint64_t{kTypeSize[type]} * n : 0;
            if (size > 4 && size <= kMaxValueSize && tag != tiff_tag::kStripOffsets && tag != tiff_tag::kTileOffsets)
                need(missing, file, {base + *r.u32(entry + 8), size});
            if ((tag == tiff_tag::kExifIfd || tag == tiff_tag::kGpsIfd || (tag == tiff_tag::kSubIfds && n == 1)) &&
                size == 4)
                pending.push_back(base + *r.u32(entry + 8));
        }
        // IFD1, the thumbnail's directory, holds nothing the count needs.
    }
}

void jpegMissing(const PartialFile& file, MetadataNeeds& missing) {
    std::uint64_t at = 2;
    const Reader r(file, true);
    while (at + 4 <= file.fileSize) {
        if (!file.holds({at, 4})) return need(missing, file, {at, 4});
        if (file.bytes[index(at)] != 0xFF) return;
        const std::uint8_t marker = file.bytes[index(at + 1)];
        if (marker == 0xDA || marker == 0xD9) return;  // image data: no metadata after it that a count needs
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        const std::uint16_t length = *r.u16(at + 2);
        if (length < 2) return;
        need(missing, file, {at, 2ull + length});
        at += 2ull + length;
    }
}

// ISO base media boxes: {u32 size, type, [u64 size]}.
struct Box {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t header = 8;
    std::array<char, 4> type{};
};

std::optional<Box> boxAt(const PartialFile& file, std::uint64_t at, std::uint64_t limit) {
    const Reader r(file, true);
    const auto size32 = r.u32(at);
    if (!size32 || !file.holds({at, 8})) return std::nullopt;
    Box box;
    box.offset = at;
    std::copy_n(file.bytes.begin() + static_cast<std::ptrdiff_t>(at + 4), 4, box.type.begin());
    box.size = *size32;
    if (*size32 == 1) {
        const auto high = r.u32(at + 8);
        const auto low = r.u32(at + 12);
        if (!high || !low) return std::nullopt;
        box.size = (std::uint64_t{*high} << 32) | *low;
        box.header = 16;
    } else if (*size32 == 0) {
        box.size = limit - at;
    }
    if (box.size < box.header || at + box.size > limit) return std::nullopt;
    return box;
}

bool is(const Box& box, const char* type) { return std::equal(box.type.begin(), box.type.end(), type); }

// The Exif item's extents, from the meta box's iinf and iloc.
void heifMissing(const PartialFile& file, MetadataNeeds& missing) {
    std::uint64_t at = 0;
    while (at < file.fileSize) {
        // A box's header (up to 16 bytes): a short last box is no sign of a cut file.
        const ByteRange header{at, std::min<std::uint64_t>(16, file.fileSize - at)};
        if (!file.holds(header)) return need(missing, file, header);
        const auto box = boxAt(file, at, file.fileSize);
        if (!box) return;
        if (is(*box, "meta")) {
            if (box->size > kMaxValueSize) return;
            if (!file.holds({box->offset, box->size})) return need(missing, file, {box->offset, box->size});
            const Reader r(file, true);
            std::uint64_t child = box->offset + box->header + 4;  // after version and flags
            std::optional<std::uint32_t> exifItem;
            std::optional<Box> iloc;
            while (child < box->offset + box->size) {
                const auto c = boxAt(file, child, box->offset + box->size);
                if (!c) break;
                if (is(*c, "iinf")) {
                    const std::uint8_t version = file.bytes[index(c->offset + c->header)];
                    std::uint64_t e = c->offset + c->header + 4 + (version == 0 ? 2 : 4);
                    while (e < c->offset + c->size) {
                        const auto infe = boxAt(file, e, c->offset + c->size);
                        if (!infe) break;
                        const std::uint8_t v = file.bytes[index(infe->offset + infe->header)];
                        if (is(*infe, "infe") && v >= 2) {
                            const std::uint64_t p = infe->offset + infe->header + 4;
                            const auto id = r.u16or32(p, v != 2);
                            const std::uint64_t typeAt = p + (v == 2 ? 2 : 4) + 2;
                            if (id && bytesAre(file, typeAt, "Exif"))
                                exifItem = *id;
                        }
                        e += infe->size;
                    }
                } else if (is(*c, "iloc")) {
                    iloc = *c;
                }
                child += c->size;
            }
            if (!exifItem || !iloc) return;
            const std::uint64_t p = iloc->offset + iloc->header;
            const std::uint8_t version = file.bytes[index(p)];
            const std::uint8_t sizes = file.bytes[index(p + 4)];
            const std::uint8_t sizes2 = file.bytes[index(p + 5)];
            const unsigned offsetSize = sizes >> 4, lengthSize = sizes & 0xF, baseSize = sizes2 >> 4,
                           indexSize = version >= 1 ? (sizes2 & 0xF) : 0;
            const auto field = [&](std::uint64_t q, unsigned size) -> std::optional<std::uint64_t> {
                if (size == 0) return 0;
                if (size == 4) return r.u32(q);
                if (size == 8) {
                    const auto h = r.u32(q);
                    const auto l = r.u32(q + 4);
                    if (!h || !l) return std::nullopt;
                    return (std::uint64_t{*h} << 32) | *l;
                }
                return std::nullopt;
            };
            std::uint64_t q = p + 6;
            const auto itemCount = r.u16or32(q, version >= 2);
            if (!itemCount) return;
            q += version < 2 ? 2 : 4;
            for (std::uint32_t i = 0; i < *itemCount && q < iloc->offset + iloc->size; ++i) {
                const auto id = r.u16or32(q, version >= 2);
                q += version < 2 ? 2 : 4;
                if (version >= 1) q += 2;  // construction method
                q += 2;                    // data reference index
                const auto baseOffset = field(q, baseSize);
                q += baseSize;
                const auto extents = r.u16(q);
                q += 2;
                if (!id || !baseOffset || !extents) return;
                for (std::uint16_t k = 0; k < *extents; ++k) {
                    q += indexSize;
                    const auto offset = field(q, offsetSize);
                    q += offsetSize;
                    const auto length = field(q, lengthSize);
                    q += lengthSize;
                    if (!offset || !length) return;
                    if (*id == *exifItem && *length <= kMaxValueSize) need(missing, file, {*baseOffset + *offset, *length});
                }
            }
            return;
        }
        at += box->size;
    }
}

}  // namespace

bool PartialFile::holds(const ByteRange& range) const {
    if (range.end() > have.size() || range.end() < range.offset) return false;
    for (std::uint64_t i = range.offset; i < range.end(); ++i)
        if (!have[index(i)]) return false;
    return true;
}

std::vector<ByteRange> missingMetadata(const PartialFile& file) { return metadataNeeds(file).ranges; }

MetadataNeeds metadataNeeds(const PartialFile& file) {
    MetadataNeeds missing;
    const auto starts = [&](std::uint64_t at, std::string_view magic) { return bytesAre(file, at, magic); };
    if (starts(0, "\xFF\xD8")) {
        jpegMissing(file, missing);
    } else if (starts(0, std::string_view("II*\0", 4)) || starts(0, std::string_view("MM\0*", 4)) ||
               starts(0, "IIRO") || starts(0, std::string_view("IIU\0", 4))) {
        tiffMissing(file, 0, missing);
    } else if (starts(4, "ftyp")) {
        heifMissing(file, missing);
    }
    return missing;
}

}  // namespace frametick::cardcount
