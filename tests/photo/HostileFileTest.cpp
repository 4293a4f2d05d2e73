// The reader against files that fight back, each built here from a real camera file:
// a file cut short or rewritten while it is read, a maker-note count raised by one
// byte, a sparse file of empty space, a pipe where a photo was, and texts of megabytes.
// Each reading must end with a note, within the reading's limits, and the run go on.
// And what a reading leaves unread: a raw's pixels, a CR3's preview.

#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "photo/FileSource.h"
#include "photo/PhotoReading.h"
#include "photo/ReadLimits.h"

namespace frametick::photo {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
const fs::path kFixtures = FRAMETICK_PHOTO_FIXTURES;

constexpr char kChanged[] = "The file changed while it was read.";

Bytes fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::uint16_t u16le(const Bytes& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); }
std::uint32_t u32le(const Bytes& b, std::size_t at) { return u16le(b, at) | static_cast<std::uint32_t>(u16le(b, at + 2)) << 16; }

// The TIFF structure a JPEG or EXV file carries in its APP1 "Exif" segment, as a file
// of its own: to libexiv2, a TIFF file like a CR2, read whole.
Bytes exifTiff(const Bytes& file) {
    for (std::size_t i = 0; i + 10 < file.size(); ++i) {
        if (file[i] != 0xff || file[i + 1] != 0xe1) continue;
        const std::size_t length = static_cast<std::size_t>(file[i + 2] << 8 | file[i + 3]);
        if (std::string(file.begin() + static_cast<long>(i) + 4, file.begin() + static_cast<long>(i) + 10) !=
            std::string("Exif\0\0", 6))
            continue;
        return Bytes(file.begin() + static_cast<long>(i) + 10, file.begin() + static_cast<long>(i + 2 + length));
    }
    ADD_FAILURE() << "no EXIF segment";
    return {};
}

// Where the entry `tag` of a little-endian directory at `directory` starts; 0 if none.
std::size_t entryAt(const Bytes& tiff, std::size_t directory, std::uint16_t tag) {
    const std::uint16_t count = u16le(tiff, directory);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = directory + 2 + i * 12;
        if (u16le(tiff, at) == tag) return at;
    }
    return 0;
}

class HostileFile : public testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("frametick-hostile-" + std::to_string(::getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override {
        readhooks::setBeforeRead(nullptr);
        fs::remove_all(root_);
    }

    Bytes fixture(const std::string& name) {
        const Bytes bytes = fileBytes(kFixtures / name);
        if (bytes.empty()) ADD_FAILURE() << kFixtures / name << " is missing: run scripts/fetch-photo-fixtures.sh";
        return bytes;
    }

    // A Canon EOS 30D's metadata (exiv2-bug1140.exv) as a TIFF file, as in a CR2.
    Bytes canonTiff() { return exifTiff(fixture("exiv2-bug1140.exv")); }

    // The same with a directory of one strip of kPixelBytes of pixels after its last
    // one, as a raw keeps its image; `pixelsAt` is set to where they start.
    Bytes canonRaw(std::size_t& pixelsAt) {
        Bytes tiff = canonTiff();
        std::size_t next = 4;  // where the chain's last pointer is
        for (int hops = 0; hops < 8 && u32le(tiff, next) != 0; ++hops)
            next = u32le(tiff, next) + 2 + std::size_t{u16le(tiff, u32le(tiff, next))} * 12;
        tiff.resize((tiff.size() + 1) & ~std::size_t{1});
        const auto directoryAt = static_cast<std::uint32_t>(tiff.size());
        pixelsAt = directoryAt + 2 + 2 * 12 + 4;
        for (int i = 0; i < 4; ++i) tiff[next + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(directoryAt >> (8 * i));
        const Bytes directory{2, 0,
                              0x11, 0x01, 4, 0, 1, 0, 0, 0, 0, 0, 0, 0,   // StripOffsets
                              0x17, 0x01, 4, 0, 1, 0, 0, 0, 0, 0, 0, 0,   // StripByteCounts
                              0, 0, 0, 0};
        tiff.insert(tiff.end(), directory.begin(), directory.end());
        for (int i = 0; i < 4; ++i) {
            tiff[directoryAt + 2 + 8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(pixelsAt >> (8 * i));
            tiff[directoryAt + 2 + 12 + 8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(kPixelBytes >> (8 * i));
        }
        tiff.resize(pixelsAt + kPixelBytes, 0x77);
        return tiff;
    }
    static constexpr std::size_t kPixelBytes = 1u << 20;

    fs::path root_;
};

// A file cut while it is read: wherever the cut falls, the reading says the file
// changed, and the next reading of a whole file is as before.
struct CutCase {
    const char* name;
    const char* fixture;  // empty: the EOS 30D TIFF
    std::uint64_t cutWhenReadingPast;
    std::uint64_t cutTo;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class FileCutWhileRead : public HostileFile, public testing::WithParamInterface<CutCase> {};

TEST_P(FileCutWhileRead, GetsANoteAndNoSignal) {
    const CutCase& c = GetParam();
    const Bytes bytes = *c.fixture ? fixture(c.fixture) : canonTiff();
    ASSERT_GT(bytes.size(), c.cutTo);
    const fs::path path = root_ / "photo";
    writeFile(path, bytes);
    const PhotoReading whole = readPhoto(path.string());
    EXPECT_NE(whole.make, "") << whole.note;

    bool cut = false;
    readhooks::setBeforeRead([&](const std::string& read, std::uint64_t offset) {
        if (cut || read != path.string() || offset < c.cutWhenReadingPast) return;
        cut = true;
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(c.cutTo)), 0);
    });
    const PhotoReading reading = readPhoto(path.string());
    EXPECT_TRUE(cut);
    EXPECT_EQ(reading.note, kChanged);
    EXPECT_EQ(reading.make, "");
    EXPECT_FALSE(reading.shutterCount);
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileCutWhileRead,
    testing::Values(CutCase{"TiffReadWhole", "", 0, 100},
                    CutCase{"DngReadWhole", "IMG_1361.dng", 0, 4096},
                    CutCase{"JpegAtItsStart", "exiv2-canon-eos-300d.jpg", 0, 1000},
                    // past what is read: the file's new size tells
                    CutCase{"JpegPastWhatIsRead", "exiv2-bug922a.jpg", 0, 7000000}),
    [](const auto& p) { return std::string(p.param.name); });

// The bytes this process has read from files so far (Linux: /proc/self/io's rchar).
std::uint64_t bytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string name;
    std::uint64_t value = 0;
    while (io >> name >> value)
        if (name == "rchar:") return value;
    ADD_FAILURE() << "no rchar in /proc/self/io";
    return 0;
}

TEST_F(HostileFile, ARawIsReadWithoutItsPixelsAndCutThereGetsTheNote) {
    std::size_t pixelsAt = 0;
    const Bytes raw = canonRaw(pixelsAt);
    const Bytes tiff = canonTiff();
    const PhotoReading without = readPhotoData(tiff.data(), tiff.size(), "30d.cr2");
    const fs::path path = root_ / "30d.cr2";
    writeFile(path, raw);
    const std::uint64_t before = bytesReadSoFar();
    const PhotoReading reading = readPhoto(path.string());
    EXPECT_LT(bytesReadSoFar() - before, kPixelBytes / 4);
    EXPECT_EQ(reading.model, without.model);
    EXPECT_EQ(reading.serialNumber, without.serialNumber);
    EXPECT_EQ(reading.shutterCount, without.shutterCount);
    EXPECT_EQ(reading.note, without.note);
    EXPECT_NE(reading.model, "");

    // Cut inside the pixels, which are never read: the file's new size tells.
    bool cut = false;
    readhooks::setBeforeRead([&](const std::string&, std::uint64_t) {
        if (cut) return;
        cut = true;
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(pixelsAt + kPixelBytes / 2)), 0);
    });
    const PhotoReading afterCut = readPhoto(path.string());
    EXPECT_TRUE(cut);
    EXPECT_EQ(afterCut.note, kChanged);
    EXPECT_EQ(afterCut.model, "");
}

// libexiv2 reads a CR3's boxes whole, its preview twice (0.8 MB of a 0.5 MB file);
// of the preview and the boxes it looks into by themselves, only their first bytes.
TEST_F(HostileFile, ACr3IsReadWithoutItsPreview) {
    const fs::path path = kFixtures / "Canon-R6-pruned.CR3";
    if (!fs::is_regular_file(path)) GTEST_SKIP() << "fixture missing: run scripts/fetch-photo-fixtures.sh";
    const std::uint64_t before = bytesReadSoFar();
    const PhotoReading reading = readPhoto(path.string());
    EXPECT_LT(bytesReadSoFar() - before, fs::file_size(path) / 2);
    EXPECT_EQ(reading.serialNumber, "093022004357");
}

TEST_F(HostileFile, AFileRewrittenWhileReadGetsTheNote) {
    const fs::path path = root_ / "photo.jpg";
    const Bytes bytes = fixture("exiv2-canon-eos-300d.jpg");
    writeFile(path, bytes);
    bool rewritten = false;
    readhooks::setBeforeRead([&](const std::string&, std::uint64_t) {
        if (rewritten) return;
        rewritten = true;
        const int fd = ::open(path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        const timespec times[2] = {{0, UTIME_OMIT}, {1, 0}};  // as another program's write leaves it
        ASSERT_EQ(::futimens(fd, times), 0);
        ::close(fd);
    });
    EXPECT_EQ(readPhoto(path.string()).note, kChanged);
}

// EOS 30D, Canon maker note entry 0x00a0 (ProcessingInfo): 14 values raised to 2,097,166
// by one byte, with room in the file for them. libexiv2 would make a record of each
// (a gigabyte); the entry is passed by, the rest is read.
TEST_F(HostileFile, AMakerNoteCountRaisedByOneByteIsPassedBy) {
    Bytes tiff = canonTiff();
    ASSERT_GE(tiff.size(), 8u);
    ASSERT_EQ(tiff[0], 'I');
    const std::size_t exifPointer = entryAt(tiff, u32le(tiff, 4), 0x8769);
    ASSERT_NE(exifPointer, 0u);
    const std::size_t makerNote = entryAt(tiff, u32le(tiff, exifPointer + 8), 0x927c);
    ASSERT_NE(makerNote, 0u);
    const std::size_t shotInfo = entryAt(tiff, u32le(tiff, makerNote + 8), 0x00a0);
    ASSERT_NE(shotInfo, 0u);
    ASSERT_EQ(u32le(tiff, shotInfo + 4), 14u);
    const PhotoReading before = readPhotoData(tiff.data(), tiff.size(), "30d.cr2");

    tiff[shotInfo + 6] = 0x20;  // 14 -> 0x0020000e
    ASSERT_EQ(u32le(tiff, shotInfo + 4), 2097166u);
    tiff.resize(u32le(tiff, shotInfo + 8) + 2097166u * 2 + 16, 0);  // the values lie inside the file
    const fs::path path = root_ / "30d.cr2";
    writeFile(path, tiff);

    for (const PhotoReading& reading : {readPhoto(path.string()), readPhotoData(tiff.data(), tiff.size(), "30d.cr2")}) {
        EXPECT_EQ(reading.model, "Canon EOS 30D");
        EXPECT_EQ(reading.serialNumber, before.serialNumber);
        EXPECT_EQ(reading.shutterCount, before.shutterCount);
        EXPECT_NE(reading.note.find("The maker note's entry 0x00a0 holds 2097166 values, far more than a camera "
                                    "writes, so it was left out."),
                  std::string::npos)
            << reading.note;
    }
}

// A damaged raw's Make: 5,000,000 numbers (10 MB). libexiv2 prints it whole to choose
// the maker note's layout, and the note would repeat it; it is cut before.
TEST_F(HostileFile, AMakeOfMillionsOfNumbersIsCutBeforeLibexiv2PrintsIt) {
    Bytes tiff = canonTiff();
    ASSERT_GE(tiff.size(), 8u);
    const std::size_t make = entryAt(tiff, u32le(tiff, 4), 0x010f);
    ASSERT_NE(make, 0u);
    constexpr std::uint32_t kValues = 5000000;
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int b = 0; b < 4; ++b) tiff[at + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(v >> (8 * b));
    };
    tiff[make + 2] = 3;  // SHORT
    tiff[make + 3] = 0;
    put32(make + 4, kValues);
    put32(make + 8, static_cast<std::uint32_t>(tiff.size()));
    for (std::uint32_t i = 0; i < kValues; ++i) {
        tiff.push_back(0x39);  // 12345
        tiff.push_back(0x30);
    }
    const fs::path path = root_ / "long-make.dng";
    writeFile(path, tiff);
    const PhotoReading reading = readPhoto(path.string());
    EXPECT_TRUE(reading.make.starts_with("12345 12345")) << reading.make.substr(0, 40);
    EXPECT_LE(reading.make.size(), kMaxTextBytes);
    EXPECT_EQ(reading.model, "Canon EOS 30D");
    EXPECT_NE(reading.note.find("The make is longer than 4 KiB, so it was cut."), std::string::npos) << reading.note;
    EXPECT_LT(reading.note.size(), 512u) << "the note repeats the make";
}

// 4 GiB of nothing after a JPEG's start marker, taking no disk space: libexiv2 looks
// for the next marker a byte at a time; the reader stops it early.
TEST_F(HostileFile, ASparseFileOfEmptySpaceIsRefusedEarly) {
    const Bytes jpeg = fixture("exiv2-canon-eos-300d.jpg");
    ASSERT_GE(jpeg.size(), 2u);
    const fs::path path = root_ / "sparse.jpg";
    writeFile(path, Bytes(jpeg.begin(), jpeg.begin() + 2));  // FF D8
    ASSERT_EQ(::truncate(path.c_str(), off_t{4} << 30), 0);
    const PhotoReading reading = readPhoto(path.string());
    EXPECT_EQ(reading.note, "The file holds more than " + megabytes(kMaxScannedBytes) +
                                " without a metadata marker, so it was not read further.");
}

// Found where a photo was listed: opening must not wait for a writer, nor read a
// device that never ends.
TEST_F(HostileFile, APipeOrDeviceAtTheNameIsNotRead) {
    const fs::path fifo = root_ / "photo.jpg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo.string(), std::string("/dev/zero")}) {
        const PhotoReading reading = readPhoto(path);
        EXPECT_EQ(reading.note, kNotRegularFile) << path;
        EXPECT_EQ(reading.file, path);
    }
}

// A photo with its Exif data changed by `edit`, written and read back from memory.
template <typename Edit>
PhotoReading readEdited(const Bytes& original, const std::string& name, Edit edit) {
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(original.data(), static_cast<long>(original.size()));
    image->readMetadata();
    Exiv2::ExifData exif = image->exifData();
    edit(exif);
    image->setExifData(exif);
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    io.seek(0, Exiv2::BasicIo::beg);
    const Exiv2::DataBuf all = io.read(static_cast<long>(io.size()));
    return readPhotoData(all.pData_, static_cast<std::size_t>(all.size_), name);
}

// A damaged photo's texts: the make a long array of numbers, the artist 6 KB of
// three-byte characters. Each is cut at a character's start, and the note says so.
TEST_F(HostileFile, LongTextsAreCutAtACharacterAndSaidSo) {
    const PhotoReading reading = readEdited(fixture("exiv2-canon-eos-300d.jpg"), "long.jpg", [](Exiv2::ExifData& exif) {
        Exiv2::ValueType<std::uint16_t> numbers;
        for (int i = 0; i < 6000; ++i) numbers.value_.push_back(static_cast<std::uint16_t>(i));
        exif["Exif.Image.Make"].setValue(&numbers);
        std::string artist;
        while (artist.size() < 6000) artist += "\xe2\x82\xac";  // U+20AC, three bytes
        exif["Exif.Image.Artist"] = artist;
    });
    EXPECT_LE(reading.make.size(), kMaxTextBytes);
    EXPECT_GT(reading.make.size(), kMaxTextBytes - 8);
    EXPECT_TRUE(reading.make.starts_with("0 1 2 3"));
    EXPECT_EQ(reading.artistName.size(), kMaxTextBytes / 3 * 3);  // whole characters only
    EXPECT_EQ(reading.model, "Canon EOS 300D DIGITAL");
    EXPECT_NE(reading.note.find("The make is longer than 4 KiB, so it was cut."), std::string::npos) << reading.note;
    EXPECT_NE(reading.note.find("The artist's name is longer than 4 KiB, so it was cut."), std::string::npos);
}

// A model of 6 KB of two-byte characters: the TIFF guard keeps one byte past the
// bound, inside a character; the model is still UTF-8 ("NIKON D70 é…", never
// "NIKON D70 Ã©…"), cut at a character's start, and the note says so.
TEST_F(HostileFile, ALongUtf8ModelCutInsideACharacterStaysUtf8) {
    const PhotoReading reading =
        readEdited(fixture("exiv2-canon-eos-300d.jpg"), "long-model.jpg", [](Exiv2::ExifData& exif) {
            std::string model = "NIKON D70 ";
            while (model.size() < 6000) model += "\xC3\xA9";  // U+00E9, two bytes
            exif["Exif.Image.Model"] = model;
        });
    EXPECT_TRUE(reading.model.starts_with("NIKON D70 \xC3\xA9\xC3\xA9")) << reading.model.substr(0, 20);
    EXPECT_EQ(reading.model.size(), kMaxTextBytes);  // 10 bytes, then whole two-byte characters up to the bound
    EXPECT_EQ(reading.model.substr(reading.model.size() - 2), "\xC3\xA9");
    EXPECT_NE(reading.note.find("The model is longer than 4 KiB, so it was cut."), std::string::npos) << reading.note;
}

}  // namespace
}  // namespace frametick::photo
