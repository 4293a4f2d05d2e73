// The maker note Adobe's DNG converter keeps in DNGPrivateData: found among other
// records, and nothing read from records that are cut short or malformed.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "photo/AdobeMakerNote.h"

namespace frametick::photo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds private data blocks byte by byte and checks what adobeMakerNote finds in them. The
// helpers nest: makN makes the content of a maker note record, record puts a name and a size
// before it, and privateData joins records behind the signature. One test expects the note back
// whole with its byte order and offset; the table damages one thing per case and expects nothing
// back.
void appendBigEndian(Bytes& b, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The size is passed in apart from the data so that a case can claim more bytes than it supplies.
Bytes record(const std::string& name, const Bytes& data, std::uint32_t claimedSize) {
    Bytes b(name.begin(), name.end());
    appendBigEndian(b, claimedSize);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// The offset is big-endian even when the order says "II": the two letters describe the note that
// follows, not this six-byte header.
Bytes makN(const std::string& order, std::uint32_t offset, const Bytes& note) {
    Bytes b(order.begin(), order.end());
    appendBigEndian(b, offset);
    b.insert(b.end(), note.begin(), note.end());
    return b;
}

// The signature is six bytes, its closing NUL included. Records follow end to end without padding.
Bytes privateData(const std::vector<Bytes>& records) {
    Bytes b{'A', 'd', 'o', 'b', 'e', 0};
    for (const Bytes& r : records) b.insert(b.end(), r.begin(), r.end());
    return b;
}

const Bytes kNote{'A', 'O', 'C', 0, 'I', 'I', 1, 0};

TEST(AdobeMakerNote, FoundAfterOtherRecordsWithItsOrderAndOffset) {
    const Bytes other{1, 2, 3};
    for (const bool little : {true, false}) {
        const Bytes n = makN(little ? "II" : "MM", 0x12345, kNote);
        // The first record takes 4 + 4 + 3 bytes after the signature, so "MakN" starts at offset
        // 17. A reader that rounded record sizes up to even would miss it.
        const Bytes data = privateData({record("SR2 ", other, 3), record("MakN", n, static_cast<std::uint32_t>(n.size()))});
        const auto found = adobeMakerNote(data);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->littleEndian, little);
        EXPECT_EQ(found->originalOffset, 0x12345u);
        EXPECT_EQ(Bytes(found->bytes.begin(), found->bytes.end()), kNote);
    }
}

struct BadCase {
    const char* name;
    Bytes data;
};

class AdobeBadRecords : public ::testing::TestWithParam<BadCase> {};

TEST_P(AdobeBadRecords, GiveNothing) { EXPECT_FALSE(adobeMakerNote(GetParam().data)); }

const Bytes kMakN = makN("II", 8, kNote);
const auto kSize = static_cast<std::uint32_t>(kMakN.size());

// Changes one byte of data that is otherwise complete, so the signature alone can be the reason
// for the refusal.
Bytes withoutSignature() {
    Bytes b = privateData({record("MakN", kMakN, kSize)});
    b[0] = 'P';  // "Pdobe": Pentax's own maker note starts "PENTAX", not this
    return b;
}

// kMakN is 2 + 4 + 8 = 14 bytes, so SizeBeyondEnd claims 15. EarlierRecordBeyondEnd has a sound
// maker note after the bad record, and it still must not be found. MakerNoteHeaderCut states its
// size truthfully, but 4 bytes cannot hold the order and the offset.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdobeBadRecords,
    ::testing::Values(BadCase{"Empty", {}}, BadCase{"SignatureOnly", privateData({})},
                      BadCase{"OtherSignature", withoutSignature()},
                      BadCase{"NoMakerNoteRecord", privateData({record("SR2 ", {1, 2}, 2)})},
                      BadCase{"SizeBeyondEnd", privateData({record("MakN", kMakN, kSize + 1)})},
                      BadCase{"EarlierRecordBeyondEnd", privateData({record("SR2 ", {1, 2}, 0xfffffff0u), record("MakN", kMakN, kSize)})},
                      BadCase{"MakerNoteHeaderCut", privateData({record("MakN", {'I', 'I', 0, 0}, 4)})},
                      BadCase{"NoByteOrder", privateData({record("MakN", makN("XX", 8, kNote), kSize)})}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace frametick::photo
