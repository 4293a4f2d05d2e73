// The five maker-note count decoders over maker notes built from the input. Each
// decoder must give the same answer twice, keep its count kinds and sources apart,
// give a reason only when it found no count, and never read past the bytes it holds
// (AddressSanitizer watches that: every tag value is a heap block of its exact size).
//
// Input: a flags byte (bit 0: little-endian; bit 1: the model is a table index, else
// a length-prefixed text; bit 2: encipher the Nikon shot-info and Sony blocks as the
// bodies do, so that the plain bytes of the input reach past the ciphers), the model,
// then entries until the input ends: a tag (a byte indexing kTags, or 0xff and two
// bytes little-endian), a 16-bit little-endian length, the value's bytes.
// With bit 3 of the flags byte set, the rest is a CR3 file instead: its maker note
// is found in Canon's CMT3 box and read as the photo reader reads it, for the Canon
// body the flags' high nibble picks.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "photo/BmffMakerNote.h"
#include "photo/MakerNoteDirectory.h"
#include "photo/makernotes/ByteReader.h"
#include "photo/makernotes/MakerNote.h"
#include "photo/makernotes/nikon/NikonCipher.h"
#include "photo/makernotes/sony/SonyCipher.h"

namespace {

using namespace frametick::photo;

struct Body {
    std::string_view make;
    std::string_view model;
};

// Bodies whose names pick a layout in one of the decoders.
constexpr Body kBodies[] = {
    {"NIKON CORPORATION", "NIKON D90"},   {"NIKON CORPORATION", "NIKON D3"},
    {"NIKON CORPORATION", "NIKON D50"},   {"NIKON CORPORATION", "NIKON Z 6"},
    {"SONY", "ILCE-6000"},                {"SONY", "ILCE-7M3"},
    {"SONY", "ILCE-1"},                   {"SONY", "DSC-RX100"},
    {"SONY", "DSLR-A900"},                {"SONY", "DSLR-A500"},
    {"SONY", "ILCE-6700"},                {"SONY", "ILCE-7RM6"},
    {"SONY", "ILCE-9M3"},                 {"FUJIFILM", "X-T5"},
    {"PENTAX", "PENTAX K-3"},             {"PENTAX Corporation", "PENTAX *ist DL"},
    {"Canon", "Canon EOS-1Ds Mark III"},  {"Canon", "Canon EOS-1D X"},
    {"Canon", "Canon EOS R5"},            {"Canon", "Canon EOS 5D Mark IV"},
};

// Canon bodies whose layouts differ by block, firmware or file type.
constexpr std::string_view kCanonModels[] = {
    "Canon EOS R5", "Canon EOS R6m2", "Canon EOS R3", "Canon EOS R7", "Canon EOS R100", "Canon EOS RP",
    "Canon PowerShot G5 X Mark II", "Canon EOS-1D Mark III", "Canon EOS M50",
};
constexpr std::uint8_t kCr3Flag = 8;

// Tags the decoders read.
constexpr std::uint16_t kTags[] = {
    0x001d, 0x0037, 0x0091, 0x00a7,          // Nikon
    0x0020, 0x2010, 0x9050, 0x9400,          // Sony
    0x0006, 0x0007, 0x005d,                  // Pentax
    0x000d, 0x0093, 0x0001, 0x0004, 0x0007,  // Canon
    0x1438,                                  // Fujifilm
};
constexpr std::uint8_t kRawTag = 0xff;

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint16_t u16() {
        const std::uint8_t lo = byte();
        return static_cast<std::uint16_t>(lo | (byte() << 8));
    }
    std::vector<std::uint8_t> bytes(std::size_t n) {
        n = std::min(n, size_ - std::min(at_, size_));
        std::vector<std::uint8_t> out(data_ + at_, data_ + at_ + n);
        at_ += n;
        return out;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

MakerNote build(const std::uint8_t* data, std::size_t size, bool& encipher) {
    Input in(data, size);
    MakerNote note;
    const std::uint8_t flags = in.byte();
    note.littleEndian = (flags & 1) != 0;
    encipher = (flags & 4) != 0;
    if (flags & 2) {
        const auto& body = kBodies[in.byte() % std::size(kBodies)];
        note.make = body.make;
        note.model = body.model;
    } else {
        const auto text = in.bytes(in.byte());
        note.model.assign(text.begin(), text.end());
    }
    while (!in.empty()) {
        const std::uint8_t pick = in.byte();
        const std::uint16_t tag = pick == kRawTag ? in.u16() : kTags[pick % std::size(kTags)];
        const std::uint16_t length = in.u16();
        note.tags[tag] = in.bytes(length);
    }
    return note;
}

// The bodies' own enciphering: Nikon's shot-info keyed by serial and count, Sony's
// substitution over its enciphered tags.
void encipherBlocks(MakerNote& note) {
    auto* shotInfo = note.tags.count(0x0091) ? &note.tags[0x0091] : nullptr;
    const auto* serial = note.find(0x001d);
    const auto* count = note.find(0x00a7);
    if (shotInfo && serial && count && shotInfo->size() > 4) {
        std::string text(serial->begin(), serial->end());
        text = text.substr(0, text.find('\0'));
        const auto key = frametick::photo::nikon::serialKey(text, note.model);
        const auto shutterCount = ByteReader(*count, note.littleEndian).u32(0);
        if (key && shutterCount)
            frametick::photo::nikon::NikonCipher(*key, *shutterCount).apply(std::span(*shotInfo).subspan(4), 0);
    }
    for (std::uint16_t tag : {std::uint16_t{0x2010}, std::uint16_t{0x9050}, std::uint16_t{0x9400}}) {
        auto it = note.tags.find(tag);
        if (it == note.tags.end()) continue;
        for (auto& b : it->second) b = frametick::photo::sony::encipherByte(b);
    }
}

bool sameCount(const std::optional<FoundCount>& a, const std::optional<FoundCount>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || (a->value == b->value && a->kind == b->kind && a->source == b->source);
}

void check(const DecodedCounts& counts, const DecodedCounts& again, std::string_view maker) {
    FRAMETICK_FUZZ_CHECK(sameCount(counts.total, again.total));
    FRAMETICK_FUZZ_CHECK(sameCount(counts.mechanical, again.mechanical));
    FRAMETICK_FUZZ_CHECK(sameCount(counts.imageCount, again.imageCount));
    FRAMETICK_FUZZ_CHECK(counts.failure == again.failure);
    if (counts.total) {
        // Sony's newest layout counts the mechanical shutter alone.
        FRAMETICK_FUZZ_CHECK(counts.total->kind == CountKind::Total || maker == "Sony ");
        FRAMETICK_FUZZ_CHECK(counts.total->source.starts_with(maker));
    }
    if (counts.mechanical) {
        FRAMETICK_FUZZ_CHECK(counts.mechanical->kind == CountKind::MechanicalOnly);
        FRAMETICK_FUZZ_CHECK(counts.mechanical->source.starts_with(maker));
    }
    if (counts.imageCount) {
        FRAMETICK_FUZZ_CHECK(maker == "Fujifilm " && counts.imageCount->source.starts_with(maker));
        FRAMETICK_FUZZ_CHECK(counts.imageCount->value <= 0x7fff);  // 15 bits
        FRAMETICK_FUZZ_CHECK(!counts.total && !counts.mechanical);
    }
    if (counts.total || counts.mechanical || counts.imageCount) FRAMETICK_FUZZ_CHECK(counts.failure.empty());
    if (!counts.failure.empty()) {  // one plain sentence
        FRAMETICK_FUZZ_CHECK(counts.failure.front() >= 'A' && counts.failure.front() <= 'Z');
        FRAMETICK_FUZZ_CHECK(counts.failure.back() == '.');
        FRAMETICK_FUZZ_CHECK(counts.failure.find('\n') == std::string::npos);
    }
}

}  // namespace

// The input after the flags byte as a CR3 file, read in pieces as the reader reads one.
void readCr3(const std::uint8_t* data, std::size_t size, std::uint8_t flags) {
    const ReadAt read = [&](std::uint64_t offset, std::size_t length) {
        if (offset >= size) return std::vector<std::uint8_t>{};
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(length, size - offset));
        return std::vector<std::uint8_t>(data + offset, data + offset + n);
    };
    const auto boxes = findCanonMetadataBoxes(size, read);
    if (!boxes) return;
    for (const auto* box : {&boxes->cmt1, &boxes->cmt2, &boxes->cmt3, &boxes->cmt4})
        FRAMETICK_FUZZ_CHECK(box->size() <= kMaxCanonMetadataBox && box->size() <= size);
    const auto tiff = makerNoteOfTiff(boxes->cmt3);
    if (!tiff) return;
    FRAMETICK_FUZZ_CHECK(tiff->offsetInTiff + tiff->directory.size() == boxes->cmt3.size());
    MakerNoteEntries entries = readMakerNoteEntries(tiff->directory, tiff->offsetInTiff, tiff->littleEndian);
    const std::string_view model = kCanonModels[(flags >> 4) % std::size(kCanonModels)];
    const MakerNote note{"Canon", std::string(model), entries.littleEndian, std::move(entries.tags),
                         (flags & 1) != 0 ? "CR3" : "JPEG"};
    check(decodeCanonCounts(note), decodeCanonCounts(note), "Canon ");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0 && (data[0] & kCr3Flag) != 0) {
        readCr3(data + 1, size - 1, data[0]);
        return 0;
    }
    bool encipher = false;
    MakerNote note = build(data, size, encipher);
    if (encipher) encipherBlocks(note);

    const auto nikon = decodeNikonCounts(note);
    check(nikon, decodeNikonCounts(note), "Nikon ");
    if (nikon.total && nikon.total->source == "Nikon 0x00a7 ShutterCount")
        FRAMETICK_FUZZ_CHECK(nikon.total->value == ByteReader(*note.find(0x00a7), note.littleEndian).u32(0));

    const auto sony = decodeSonyCounts(note);
    check(sony, decodeSonyCounts(note), "Sony ");
    if (sony.total) FRAMETICK_FUZZ_CHECK(sony.total->value <= 0xffffff);  // three bytes of four

    check(decodePentaxCounts(note), decodePentaxCounts(note), "Pentax ");
    check(decodeCanonCounts(note), decodeCanonCounts(note), "Canon ");
    check(decodeFujifilmCounts(note), decodeFujifilmCounts(note), "Fujifilm ");
    return 0;
}
