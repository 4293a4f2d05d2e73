// The card path without a camera: which photo is taken as the newest and what is
// looked at to find it, whether a photo is this body's, and which bytes of a photo
// its metadata needs.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "cardcount/BodyMatch.h"
#include "cardcount/CardCount.h"
#include "cardcount/MetadataSpan.h"
#include "cardcount/NewestPhoto.h"

namespace frametick::cardcount {
namespace {

// A card of folders and files held in memory, that records what was asked of it.
class FakeCard final : public CameraCard {
public:
    std::map<std::string, std::vector<std::string>> folderNames;  // folder -> subfolders
    std::map<std::string, std::vector<std::string>> fileNames;    // folder -> files
    std::map<std::string, CardFileInfo> infos;                    // "folder/name" -> details
    std::map<std::string, std::vector<std::uint8_t>> contents;    // "folder/name" -> bytes
    std::set<std::string> filesListed;
    std::size_t infosAsked = 0;
    std::uint64_t bytesRead = 0;
    // A listing of this folder ("" for the file details) fails, as `failure` says.
    std::optional<std::string> failAt;
    CardFailure failure = CardFailure::kNoAnswer;
    // A read brings at most this many bytes, and this many more than were asked.
    std::size_t readCap = SIZE_MAX;
    std::size_t readExtra = 0;
    std::size_t readsAsked = 0;

    CardFailure lastFailure() const override { return failure; }
    std::string lastError() const override { return "I/O problem"; }

    std::optional<std::vector<std::string>> folders(const std::string& folder) override {
        if (failAt == folder) return std::nullopt;
        const auto it = folderNames.find(folder);
        return it == folderNames.end() ? std::vector<std::string>{} : it->second;
    }
    std::optional<std::vector<std::string>> files(const std::string& folder) override {
        filesListed.insert(folder);
        if (failAt == folder) return std::nullopt;
        const auto it = fileNames.find(folder);
        return it == fileNames.end() ? std::vector<std::string>{} : it->second;
    }
    std::optional<CardFileInfo> fileInfo(const std::string& folder, const std::string& name) override {
        ++infosAsked;
        if (failAt == "") return std::nullopt;
        const auto it = infos.find(folder + "/" + name);
        if (it == infos.end()) return std::nullopt;
        return it->second;
    }
    std::optional<std::size_t> read(const std::string& folder, const std::string& name, std::uint64_t offset,
                                    std::uint8_t* buffer, std::size_t size) override {
        ++readsAsked;
        const auto& bytes = contents.at(folder + "/" + name);
        if (offset >= bytes.size()) return 0;
        const std::size_t n = std::min<std::size_t>({size, bytes.size() - offset, readCap});
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), n, buffer);
        bytesRead += n;
        return n + readExtra;
    }

    void addFile(const std::string& folder, const std::string& name, std::int64_t captured,
                 std::vector<std::uint8_t> bytes = {}) {
        fileNames[folder].push_back(name);
        infos[folder + "/" + name] = CardFileInfo{bytes.empty() ? 1000 : bytes.size(), captured};
        contents[folder + "/" + name] = std::move(bytes);
    }
};

constexpr const char* kStore = "/store_00010001";
constexpr const char* kDcim = "/store_00010001/DCIM";

FakeCard cardWithFolders(const std::vector<std::string>& dcfFolders) {
    FakeCard card;
    card.folderNames["/"] = {"store_00010001"};
    card.folderNames[kStore] = {"DCIM", "MISC"};
    card.folderNames[kDcim] = dcfFolders;
    return card;
}

TEST(NewestPhoto, OnlyTheHighestFolderWithAPhotoIsListedAndItsLatestCaptureWins) {
    FakeCard card = cardWithFolders({"100NIKON", "102NIKON", "101NIKON", "CANONMSC", "999_TOO"});
    for (int i = 0; i < 50; ++i) card.addFile(std::string(kDcim) + "/100NIKON", "DSC_" + std::to_string(i) + ".JPG", i);
    card.addFile(std::string(kDcim) + "/101NIKON", "DSC_0100.NEF", 2000);
    card.addFile(std::string(kDcim) + "/101NIKON", "DSC_0101.NEF", 3000);
    card.addFile(std::string(kDcim) + "/101NIKON", "DSC_0099.NEF", 1000);
    card.addFile(std::string(kDcim) + "/101NIKON", "NOTES.TXT", 9000);
    // The highest folder holds no photo: the next one down is taken.
    card.fileNames[std::string(kDcim) + "/999_TOO"] = {};
    card.fileNames[std::string(kDcim) + "/102NIKON"] = {"INDEX.DAT"};

    const auto search = findNewestPhoto(card);
    ASSERT_TRUE(search.photo);
    EXPECT_EQ(search.photo->folder, std::string(kDcim) + "/101NIKON");
    EXPECT_EQ(search.photo->name, "DSC_0101.NEF");
    EXPECT_EQ(search.filesLooked, 3u);
    EXPECT_EQ(card.filesListed.count(std::string(kDcim) + "/100NIKON"), 0u);
    EXPECT_EQ(card.filesListed.count(std::string(kDcim) + "/CANONMSC"), 0u);
}

TEST(NewestPhoto, AJpegBeforeItsRawTwinOfTheSameMoment) {
    FakeCard card = cardWithFolders({"100CANON"});
    card.addFile(std::string(kDcim) + "/100CANON", "IMG_0001.CR2", 500);
    card.addFile(std::string(kDcim) + "/100CANON", "IMG_0001.JPG", 500);
    const auto search = findNewestPhoto(card);
    ASSERT_TRUE(search.photo);
    EXPECT_EQ(search.photo->name, "IMG_0001.JPG");
}

TEST(NewestPhoto, EmptyCardAndNoCardAreTold) {
    FakeCard empty = cardWithFolders({"100NIKON"});
    const auto none = findNewestPhoto(empty);
    EXPECT_FALSE(none.photo);
    EXPECT_TRUE(none.cardFound);

    FakeCard noCard;
    noCard.folderNames["/"] = {};
    const auto missing = findNewestPhoto(noCard);
    EXPECT_FALSE(missing.photo);
    EXPECT_FALSE(missing.cardFound);
    EXPECT_NE(countFromCard(noCard, {}).origin.note.find("no card"), std::string::npos);
    EXPECT_NE(countFromCard(empty, {}).origin.note.find("take one photo"), std::string::npos);
}

struct MatchCase {
    const char* name;
    BodyTexts camera;
    BodyTexts photo;
    Match expected;
};

class BodyMatchTable : public ::testing::TestWithParam<MatchCase> {};

TEST_P(BodyMatchTable, ModelsAsTheRatingsMatchThemAndSerialsOnlyWhereComparable) {
    const auto& c = GetParam();
    EXPECT_EQ(matchBody(c.camera, c.photo), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BodyMatchTable,
    ::testing::Values(
        MatchCase{"NikonPaddedSerial", {"Nikon Corporation", "D5300", "0002567806"},
                  {"NIKON CORPORATION", "NIKON D5300", "2567806"}, Match::Same},
        MatchCase{"NikonSpacesInSerial", {"Nikon Corporation", "D5300", " 2567806 "},
                  {"NIKON CORPORATION", "NIKON D5300", "0 2567806"}, Match::Same},
        MatchCase{"NikonOtherSerial", {"Nikon Corporation", "D5300", "3001234"},
                  {"NIKON CORPORATION", "NIKON D5300", "2567806"}, Match::OtherSerial},
        MatchCase{"OtherModel", {"Nikon Corporation", "D5300", "2567806"},
                  {"NIKON CORPORATION", "NIKON D300S", "2567806"}, Match::OtherModel},
        MatchCase{"NoNearModel", {"Canon Inc.", "Canon EOS 5D", "1"}, {"Canon", "Canon EOS 5D Mark III", "1"},
                  Match::OtherModel},
        MatchCase{"PhotoWithoutSerial", {"PENTAX", "PENTAX *ist DL", "6322060"}, {"PENTAX Corporation", "PENTAX *ist DL", ""},
                  Match::SerialUnknown},
        // Sony's USB serial and its maker notes' are of two forms: never a mismatch.
        MatchCase{"SonyNeverCompared", {"Sony Corporation", "ILCE-1", "00000000000000003283950045312345"},
                  {"SONY", "ILCE-1", "6a0d700f"}, Match::SerialUnknown},
        MatchCase{"SonyEvenWhenBothAreDigits", {"Sony Corporation", "ILCE-7M3", "12345"}, {"SONY", "ILCE-7M3", "54321"},
                  Match::SerialUnknown},
        // Canon's device serial (hex) against the body serial in its photos.
        MatchCase{"FormsDiffer", {"Canon Inc.", "Canon EOS R5", "A1B2C3D4E5F60718293A4B5C6D7E8F90"},
                  {"Canon", "Canon EOS R5", "023021000484"}, Match::SerialUnknown},
        MatchCase{"CanonBodySerial", {"Canon Inc.", "Canon EOS R5", "023021000484"}, {"Canon", "Canon EOS R5", "23021000484"},
                  Match::Same}),
    [](const auto& param) { return std::string(param.param.name); });

std::vector<std::uint8_t> fixture(const std::string& name) {
    std::ifstream in(std::string(FRAMETICK_PHOTO_FIXTURES) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

PartialFile head(const std::vector<std::uint8_t>& bytes, std::size_t held) {
    PartialFile file;
    file.fileSize = bytes.size();
    file.bytes.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(held, bytes.size())));
    file.have.assign(file.bytes.size(), true);
    return file;
}

TEST(MetadataSpan, AJpegNeedsItsSegmentsUpToTheImageData) {
    const auto jpeg = fixture("exiv2-bug922a.jpg");  // 7 MB; its metadata in the first tens of KiB
    EXPECT_TRUE(missingMetadata(head(jpeg, 256 * 1024)).empty());
    const auto missing = missingMetadata(head(jpeg, 100));
    ASSERT_EQ(missing.size(), 2u);
    EXPECT_EQ(missing[0].offset, 2u);  // the first segment, Exif, reaches past 100 bytes
    EXPECT_EQ(missing[0].size, 2u + 0x3a0e);
    EXPECT_EQ(missing[1].offset, missing[0].end());  // and the next segment's header after it
    EXPECT_EQ(missing[1].size, 4u);
}

TEST(MetadataSpan, AHeifFileNeedsItsExifItemWhereItsBoxesSayItIs) {
    const auto heif = fixture("Canon.HIF");
    const auto missing = missingMetadata(head(heif, 1200));  // ftyp and meta
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].offset, 1536u);
    EXPECT_EQ(missing[0].size, 30463u);
    EXPECT_TRUE(missingMetadata(head(heif, 256 * 1024)).empty());
}

TEST(MetadataSpan, ATiffNeedsItsDirectoriesAndTheirValuesWhereverTheyLie) {
    // Little-endian TIFF: IFD0 at 8 with an Exif IFD pointer to 1 MB, which holds a
    // 64-byte maker note at 2 MB.
    std::vector<std::uint8_t> tiff(3u << 20, 0);
    const auto put16 = [&](std::size_t at, std::uint16_t v) {
        tiff[at] = static_cast<std::uint8_t>(v);
        tiff[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        put16(at, static_cast<std::uint16_t>(v));
        put16(at + 2, static_cast<std::uint16_t>(v >> 16));
    };
    tiff[0] = 'I'; tiff[1] = 'I'; put16(2, 42); put32(4, 8);
    put16(8, 1);
    put16(10, 0x8769); put16(12, 4); put32(14, 1); put32(18, 1u << 20);
    put16(1u << 20, 1);
    put16((1u << 20) + 2, 0x927C); put16((1u << 20) + 4, 7); put32((1u << 20) + 6, 64); put32((1u << 20) + 10, 2u << 20);

    auto file = head(tiff, 64 * 1024);
    auto missing = missingMetadata(file);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].offset, 1u << 20);
    // With the Exif directory read, the maker note it points to.
    file.bytes.resize(tiff.size());
    file.have.resize(tiff.size(), false);
    std::copy_n(tiff.begin() + (1 << 20), 18, file.bytes.begin() + (1 << 20));
    std::fill_n(file.have.begin() + (1 << 20), 18, true);
    missing = missingMetadata(file);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].offset, 2u << 20);
    EXPECT_EQ(missing[0].size, 64u);
}

TEST(MetadataSpan, GarbageAndLoopsEndWithoutReadingPastTheFile) {
    std::vector<std::uint8_t> loop(64, 0);
    loop[0] = 'I'; loop[1] = 'I'; loop[2] = 42; loop[4] = 8;  // IFD0 at 8
    loop[8] = 1;                                              // one entry: an Exif IFD pointing at IFD0 again
    loop[10] = 0x69; loop[11] = 0x87; loop[12] = 4; loop[14] = 1; loop[18] = 8;
    EXPECT_TRUE(missingMetadata(head(loop, loop.size())).empty());
    std::vector<std::uint8_t> text{'h', 'e', 'l', 'l', 'o'};
    EXPECT_TRUE(missingMetadata(head(text, text.size())).empty());
    std::vector<std::uint8_t> jpeg{0xFF, 0xD8, 0xFF, 0xE1, 0xFF, 0xFF};  // a segment past the file's end
    for (const auto& range : missingMetadata(head(jpeg, jpeg.size()))) EXPECT_LE(range.end(), jpeg.size());
}

// A photo whose metadata runs past the size the camera gives it (the head held, the
// rest said not to exist) is cut short; one whose metadata fits is not.
TEST(MetadataSpan, MetadataPastTheGivenSizeSaysTheFileIsCutShort) {
    struct Case {
        const char* name;
        const char* fixture;
        std::size_t givenSize;  // 0: the file's own
        bool cutShort;
    };
    const Case cases[] = {
        {"JpegWhole", "exiv2-bug922a.jpg", 0, false},
        {"JpegExifPastTheSize", "exiv2-bug922a.jpg", 4000, true},
        {"HeifWhole", "Canon.HIF", 0, false},
        {"HeifExifItemPastTheSize", "Canon.HIF", 1200, true},
    };
    for (const auto& c : cases) {
        const auto bytes = fixture(c.fixture);
        auto file = head(bytes, c.givenSize ? c.givenSize : bytes.size());
        if (c.givenSize) file.fileSize = c.givenSize;
        EXPECT_EQ(metadataNeeds(file).pastTheEnd, c.cutShort) << c.name;
    }
}

TEST(CardCount, ThePhotoOfThisBodyGivesItsCountFromItsHeadAlone) {
    FakeCard card = cardWithFolders({"100NIKON"});
    card.addFile(std::string(kDcim) + "/100NIKON", "DSC_7757.JPG", 100, fixture("exiv2-bug922a.jpg"));
    const auto found = countFromCard(card, {"Nikon Corporation", "D5300", "0002567806"});
    ASSERT_TRUE(found.count);
    EXPECT_EQ(*found.count, 7757u);
    EXPECT_EQ(found.origin.photoName, "DSC_7757.JPG");
    EXPECT_EQ(found.origin.taken, "2015-02-13T13:51:35");
    EXPECT_TRUE(found.origin.note.empty()) << found.origin.note;
    EXPECT_EQ(card.bytesRead, kFirstRead);
}

// A card that stops answering anywhere in its listing is never taken for an empty
// card or no card: the note says where the camera stopped, and how.
struct ListingFailure {
    const char* name;
    const char* failAt;  // "" for the file details
    CardFailure failure;
    const char* note;
};

class ListingFailures : public ::testing::TestWithParam<ListingFailure> {};

TEST_P(ListingFailures, NoteSaysTheCardWasNotListed) {
    const auto& c = GetParam();
    FakeCard card = cardWithFolders({"100NIKON"});
    card.addFile(std::string(kDcim) + "/100NIKON", "DSC_7757.JPG", 100, fixture("exiv2-bug922a.jpg"));
    card.failAt = c.failAt;
    card.failure = c.failure;
    const auto search = findNewestPhoto(card);
    EXPECT_FALSE(search.photo);
    ASSERT_TRUE(search.failure);
    const auto found = countFromCard(card, {"Nikon Corporation", "D5300", "0002567806"});
    EXPECT_FALSE(found.count);
    EXPECT_EQ(found.origin.note, c.note);
}

INSTANTIATE_TEST_SUITE_P(
    Card, ListingFailures,
    ::testing::Values(
        ListingFailure{"Storages", "/", CardFailure::kNoAnswer,
                       "The camera stopped answering while its card was listed (I/O problem): no count."},
        ListingFailure{"Storage", kStore, CardFailure::kNoAnswer,
                       "The camera stopped answering while its card was listed (I/O problem): no count."},
        ListingFailure{"Dcim", kDcim, CardFailure::kTooSlow,
                       "The camera answered too slowly while its card was listed: no count."},
        ListingFailure{"Folder", "/store_00010001/DCIM/100NIKON", CardFailure::kNoAnswer,
                       "The camera stopped answering while its card was listed (I/O problem): no count."},
        ListingFailure{"FileDetails", "", CardFailure::kTooSlow,
                       "The camera answered too slowly while its card was listed: no count."},
        ListingFailure{"Unplugged", kDcim, CardFailure::kUnplugged,
                       "The camera was unplugged while its card was listed: no count. Plug it in again and read again."}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(CardCount, ABodyThatKeepsNoStorageHasNoCard) {
    FakeCard card = cardWithFolders({"100NIKON"});
    card.failAt = "/";
    card.failure = CardFailure::kRefused;
    EXPECT_FALSE(findNewestPhoto(card).failure);
    EXPECT_EQ(countFromCard(card, {}).origin.note, "The camera shows no card: put one in, take one photo and read again.");
}

TEST(CardCount, AnswersLongerThanAskedAreRefused) {
    FakeCard card = cardWithFolders({"100NIKON"});
    card.addFile(std::string(kDcim) + "/100NIKON", "DSC_7757.JPG", 100, fixture("exiv2-bug922a.jpg"));
    card.readExtra = 1;
    const auto found = countFromCard(card, {"Nikon Corporation", "D5300", "0002567806"});
    EXPECT_FALSE(found.count);
    EXPECT_EQ(found.origin.note,
              "The camera sent more than was asked for while DSC_7757.JPG was read off its card: its answer was "
              "refused, no count.");
}

TEST(CardCount, ThinAnswersAreAskedForABoundedNumberOfTimes) {
    FakeCard card = cardWithFolders({"100NIKON"});
    card.addFile(std::string(kDcim) + "/100NIKON", "DSC_7757.JPG", 100, fixture("exiv2-bug922a.jpg"));
    card.readCap = 1;
    const auto found = countFromCard(card, {"Nikon Corporation", "D5300", "0002567806"});
    EXPECT_FALSE(found.count);
    EXPECT_NE(found.origin.note.find("a few bytes at a time"), std::string::npos) << found.origin.note;
    EXPECT_LE(card.readsAsked, 20u);

    // Pieces of 8 KiB are slow but honest: the photo is read to its count.
    FakeCard slow = cardWithFolders({"100NIKON"});
    slow.addFile(std::string(kDcim) + "/100NIKON", "DSC_7757.JPG", 100, fixture("exiv2-bug922a.jpg"));
    slow.readCap = 8u << 10;
    const auto read = countFromCard(slow, {"Nikon Corporation", "D5300", "0002567806"});
    ASSERT_TRUE(read.count) << read.origin.note;
    EXPECT_EQ(*read.count, 7757u);
}

TEST(CardCount, ACameraWithoutASerialIsNamedAsSuch) {
    FakeCard card = cardWithFolders({"100NIKON"});
    card.addFile(std::string(kDcim) + "/100NIKON", "DSC_7757.JPG", 100, fixture("exiv2-bug922a.jpg"));
    for (const char* serial : {"", "0000000000", " 0 "}) {
        const auto found = countFromCard(card, {"Nikon Corporation", "D5300", serial});
        ASSERT_TRUE(found.count) << serial;
        EXPECT_EQ(found.origin.note,
                  "The camera gives no serial number, so it could not be checked that this body took the photo.")
            << serial;
    }
}

TEST(CardCount, ADamagedPhotoOfThisMakerSaysItIsTheFault) {
    // The Nikon photo with its maker note's own TIFF header spoilt: its model is read,
    // its count is not, and that says nothing of what this body's photos hold.
    auto bytes = fixture("exiv2-bug922a.jpg");
    const std::string nikon("Nikon\0", 6);
    const auto makerNote = std::search(bytes.begin(), bytes.end(), nikon.begin(), nikon.end());
    ASSERT_NE(makerNote, bytes.end());
    constexpr std::ptrdiff_t kTiffHeader = 12;
    *(makerNote + kTiffHeader) = 'X';
    *(makerNote + kTiffHeader + 1) = 'X';
    FakeCard card = cardWithFolders({"100NIKON"});
    card.addFile(std::string(kDcim) + "/100NIKON", "DSC_7757.JPG", 100, bytes);
    const auto found = countFromCard(card, {"Nikon Corporation", "D5300", "0002567806"});
    EXPECT_FALSE(found.count);
    EXPECT_EQ(found.origin.note,
              "The newest photo on the camera's card, DSC_7757.JPG, gives no count: The maker note's own TIFF header "
              "is damaged.");
}


// A body's own photo on its card, its serial in the photo's form against the USB form.
struct OwnPhotoCase {
    const char* name;
    const char* folder;  // FRAMETICK_PHOTO_FIXTURES or FRAMETICK_EXIFTOOL_IMAGES
    const char* file;
    BodyTexts camera;
    std::uint64_t count;
    bool checked;  // the serials were set side by side (else "could not be checked")
};

class OwnPhoto : public ::testing::TestWithParam<OwnPhotoCase> {};

TEST_P(OwnPhoto, IsTakenAsThisBodysWithItsSerialChecked) {
    const auto& c = GetParam();
    std::ifstream in(std::string(c.folder) + "/" + c.file, std::ios::binary);
    if (!in) GTEST_SKIP() << "fixture missing: run scripts/fetch-photo-fixtures.sh and scripts/fetch-exiftool-fixtures.sh";
    FakeCard card = cardWithFolders({"100EOS1D"});
    card.addFile(std::string(kDcim) + "/100EOS1D", "IMG_0001.JPG", 100,
                 {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    const auto found = countFromCard(card, c.camera);
    ASSERT_TRUE(found.count) << found.origin.note;
    EXPECT_EQ(*found.count, c.count);
    EXPECT_EQ(found.origin.note.empty(), c.checked) << found.origin.note;
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, OwnPhoto,
    ::testing::Values(
        // Canon's maker-note serial in the EOS-1D family's own form (once printed "000918083").
        OwnPhotoCase{"CanonOneDsMarkIII", FRAMETICK_PHOTO_FIXTURES, "TamronSP90mmF2.8DiVCUSDMacroF004.exv",
                     {"Canon Inc.", "Canon EOS-1Ds Mark III", "607779"}, 4338, true},
        // Nikon's older tag, "No= 20025585", against libgphoto2's padded serial.
        OwnPhotoCase{"NikonD70", FRAMETICK_EXIFTOOL_IMAGES, "NikonD70.jpg", {"Nikon Corporation", "D70", "0020025585"}, 526,
                     true},
        OwnPhotoCase{"NikonNewerTag", FRAMETICK_PHOTO_FIXTURES, "exiv2-bug922a.jpg",
                     {"Nikon Corporation", "D5300", "0002567806"}, 7757, true},
        // Canon's USB device serial, where the body serial is not offered, is another
        // number: the count stands, unchecked, and says so.
        OwnPhotoCase{"CanonDeviceSerialCannotBeChecked", FRAMETICK_PHOTO_FIXTURES, "TamronSP90mmF2.8DiVCUSDMacroF004.exv",
                     {"Canon Inc.", "Canon EOS-1Ds Mark III", "A1B2C3D4E5F60718293A4B5C6D7E8F90"}, 4338, false}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace frametick::cardcount
