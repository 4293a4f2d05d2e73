#include "photo/TiffImageData.h"

#include <algorithm>
#include <array>
#include <optional>

#include "photo/TiffTypes.h"

namespace frametick::photo {
namespace {

// Where image data lies: an array of offsets and, beside it, an array of lengths.
struct ImageDataTags {
    std::uint16_t offsets;
    std::uint16_t lengths;
};
constexpr std::array<ImageDataTags, 3> kImageDataTags{{
    {0x0111, 0x0117},  // StripOffsets, StripByteCounts
    {0x0144, 0x0145},  // TileOffsets, TileByteCounts
    {0x0201, 0x0202},  // JPEGInterchangeFormat and its length
}};
constexpr std::uint16_t kSubIfds = 0x014a;
// The directories one directory points to, which hold no image data.
constexpr std::array<std::uint16_t, 3> kMetadataDirectories{0x8769, 0x8825, 0xa005};  // EXIF, GPS, interoperability

constexpr std::size_t kHeaderBytes = 8;
constexpr std::uint16_t kBigTiffMagic = 43;  // offsets of 8 bytes: libexiv2 0.27 reads no such file
constexpr std::size_t kEntryBytes = 12;
constexpr std::size_t kInlineBytes = 4;
constexpr std::size_t kNextPointerBytes = 4;
// libexiv2 reads no directory of more entries; one of them is not walked either.
constexpr std::uint16_t kMaxEntries = 256;
// Real files have a few directories, SubIFDs and a few thousand strips or tiles;
// past these bounds the file is read whole.
constexpr std::size_t kMaxDirectories = 64;
constexpr std::size_t kMaxSubIfds = 16;
constexpr std::size_t kMaxPieces = 1u << 16;

// The walk gives up (the file is read whole) where the structure is not one it follows.
struct NotFollowed {};

class Walk {
public:
    Walk(std::span<const std::uint8_t> file, const FillRange& fill) : file_(file), fill_(fill) {}

    std::vector<ByteRange> run() {
        load(0, kHeaderBytes);
        if (file_[0] == 'I' && file_[1] == 'I')
            little_ = true;
        else if (file_[0] == 'M' && file_[1] == 'M')
            little_ = false;
        else
            throw NotFollowed{};
        if (u16(2) == kBigTiffMagic) throw NotFollowed{};
        // IFD0 and the chain after it (CR2's four, a TIFF's pages), each with its
        // SubIFDs (a DNG's or NEF's raw) and metadata directories.
        std::uint64_t next = u32(4);
        while (next != 0) next = directory(next, Follow::NextAndSubIfds);
        return unread();
    }

private:
    enum class Follow { NextAndSubIfds, SubIfds, Nothing };

    bool has(std::uint64_t at, std::uint64_t n) const { return at <= file_.size() && n <= file_.size() - at; }
    void load(std::uint64_t at, std::uint64_t n) {
        if (!has(at, n)) throw NotFollowed{};
        fill_(at, static_cast<std::size_t>(n));
    }
    std::uint16_t u16(std::uint64_t at) const {
        // Only read where load() has seen the file hold it: within its size, a size_t.
        const std::uint8_t* p = &file_[static_cast<std::size_t>(at)];
        return little_ ? static_cast<std::uint16_t>(p[0] | p[1] << 8) : static_cast<std::uint16_t>(p[0] << 8 | p[1]);
    }
    std::uint32_t u32(std::uint64_t at) const {
        const std::uint32_t a = u16(at);
        const std::uint32_t b = u16(at + 2);
        return little_ ? a | b << 16 : a << 16 | b;
    }
    void keep(std::vector<ByteRange>& ranges, std::uint64_t at, std::uint64_t n) {
        // What lies past the file's end is not in it; libexiv2 reads none of it.
        if (at >= file_.size() || n == 0) return;
        ranges.push_back({at, std::min<std::uint64_t>(n, file_.size() - at)});
    }

    // The numbers an entry holds (SHORT or LONG values, as offsets and lengths are).
    std::vector<std::uint64_t> numbers(std::uint64_t entry, std::size_t most) {
        const std::uint16_t type = u16(entry + 2);
        const std::uint32_t count = u32(entry + 4);
        constexpr std::uint16_t kShort = 3, kLong = 4, kIfd = 13;
        if ((type != kShort && type != kLong && type != kIfd) || count > most) throw NotFollowed{};
        const std::uint64_t width = tiffTypeBytes(type);
        const std::uint64_t bytes = width * count;
        std::uint64_t at = entry + 8;
        if (bytes > kInlineBytes) {
            at = u32(entry + 8);
            load(at, bytes);
        }
        std::vector<std::uint64_t> values(count);
        for (std::size_t i = 0; i < count; ++i) values[i] = width == 2 ? u16(at + 2 * i) : u32(at + 4 * i);
        return values;
    }

    // Walks the directory at `at`; returns the next directory's offset (0: none).
    std::uint64_t directory(std::uint64_t at, Follow follow) {
        if (std::find(visited_.begin(), visited_.end(), at) != visited_.end() || visited_.size() >= kMaxDirectories)
            throw NotFollowed{};
        visited_.push_back(at);
        load(at, 2);
        const std::uint16_t n = u16(at);
        if (n > kMaxEntries) throw NotFollowed{};
        const std::uint64_t size = 2 + std::uint64_t{n} * kEntryBytes + kNextPointerBytes;
        load(at + 2, size - 2);
        keep(metadata_, at, size);
        std::array<std::vector<std::uint64_t>, 2 * kImageDataTags.size()> pieces;
        std::vector<std::uint64_t> below;  // SubIFDs
        std::vector<std::uint64_t> beside;  // EXIF, GPS, interoperability
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint64_t entry = at + 2 + i * kEntryBytes;
            const std::uint16_t tag = u16(entry);
            const std::uint64_t bytes = std::uint64_t{tiffTypeBytes(u16(entry + 2))} * u32(entry + 4);
            if (bytes > kInlineBytes) keep(metadata_, u32(entry + 8), bytes);
            for (std::size_t t = 0; t < kImageDataTags.size(); ++t) {
                if (tag == kImageDataTags[t].offsets) pieces[2 * t] = numbers(entry, kMaxPieces);
                if (tag == kImageDataTags[t].lengths) pieces[2 * t + 1] = numbers(entry, kMaxPieces);
            }
            if (tag == kSubIfds && follow != Follow::Nothing) below = numbers(entry, kMaxSubIfds);
            if (std::find(kMetadataDirectories.begin(), kMetadataDirectories.end(), tag) != kMetadataDirectories.end())
                for (const std::uint64_t pointer : numbers(entry, 1)) beside.push_back(pointer);
        }
        for (std::size_t t = 0; t < kImageDataTags.size(); ++t) {
            const auto& offsets = pieces[2 * t];
            const auto& lengths = pieces[2 * t + 1];
            if (offsets.size() != lengths.size()) throw NotFollowed{};
            if (image_.size() + offsets.size() > kMaxPieces) throw NotFollowed{};
            for (std::size_t i = 0; i < offsets.size(); ++i) keep(image_, offsets[i], lengths[i]);
        }
        const std::uint64_t next = follow == Follow::NextAndSubIfds ? u32(at + size - kNextPointerBytes) : 0;
        for (const std::uint64_t sub : below)
            if (sub != 0) directory(sub, Follow::SubIfds);
        for (const std::uint64_t metadata : beside)
            if (metadata != 0) metadataDirectory(metadata);
        return next;
    }

    // A directory of metadata only: its entries and values are kept, and the
    // directories it points to (EXIF's interoperability directory) walked.
    void metadataDirectory(std::uint64_t at) {
        const std::size_t pieces = image_.size();
        directory(at, Follow::Nothing);
        if (image_.size() != pieces) throw NotFollowed{};  // image data where none belongs
    }

    // The image data no directory or value overlaps, in ranges of kMinUnreadImageData or more.
    std::vector<ByteRange> unread() const {
        std::vector<ByteRange> image = merged(image_);
        const std::vector<ByteRange> metadata = merged(metadata_);
        std::vector<ByteRange> out;
        std::size_t m = 0;
        for (ByteRange range : image) {
            std::uint64_t start = range.offset;
            const std::uint64_t end = range.offset + range.size;
            while (m < metadata.size() && metadata[m].offset + metadata[m].size <= start) ++m;
            for (std::size_t k = m; k < metadata.size() && metadata[k].offset < end; ++k) {
                if (metadata[k].offset > start) add(out, start, metadata[k].offset);
                start = std::max(start, metadata[k].offset + metadata[k].size);
            }
            if (start < end) add(out, start, end);
        }
        return out;
    }

    static void add(std::vector<ByteRange>& out, std::uint64_t start, std::uint64_t end) {
        if (end - start >= kMinUnreadImageData) out.push_back({start, end - start});
    }

    static std::vector<ByteRange> merged(std::vector<ByteRange> ranges) {
        std::sort(ranges.begin(), ranges.end(), [](const ByteRange& a, const ByteRange& b) { return a.offset < b.offset; });
        std::vector<ByteRange> out;
        for (const ByteRange& range : ranges) {
            if (!out.empty() && range.offset <= out.back().offset + out.back().size) {
                out.back().size = std::max(out.back().size, range.offset + range.size - out.back().offset);
                continue;
            }
            out.push_back(range);
        }
        return out;
    }

    std::span<const std::uint8_t> file_;
    const FillRange& fill_;
    bool little_ = true;
    std::vector<std::uint64_t> visited_;
    std::vector<ByteRange> image_;
    std::vector<ByteRange> metadata_;
};

}  // namespace

std::vector<ByteRange> tiffImageData(std::span<const std::uint8_t> file, const FillRange& fill) {
    try {
        return Walk(file, fill).run();
    } catch (const NotFollowed&) {
        return {};
    }
}

}  // namespace frametick::photo
