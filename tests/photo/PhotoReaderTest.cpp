// The reader over libexiv2: the texts a photo tells, and a plain note (never an
// exception) for everything that is not a readable photo with a count.

#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "photo/ExifFields.h"
#include "photo/PhotoReading.h"
#include "tests/photo/MakerNoteBuilder.h"

namespace frametick::photo {
namespace {

// A small JPEG made by libexiv2 itself, carrying the EXIF data `fill` sets and the XMP
// data `fillXmp` sets.
Bytes jpegWith(const std::function<void(Exiv2::ExifData&)>& fill,
               const std::function<void(Exiv2::XmpData&)>& fillXmp = [](Exiv2::XmpData&) {}) {
    Exiv2::BasicIo::AutoPtr memory(new Exiv2::MemIo);
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::create(Exiv2::ImageType::jpeg, std::move(memory));
    Exiv2::ExifData exif;
    fill(exif);
    Exiv2::XmpData xmp;
    fillXmp(xmp);
    image->setExifData(exif);
    if (!xmp.empty()) image->setXmpData(xmp);
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    io.seek(0, Exiv2::BasicIo::beg);
    const Exiv2::DataBuf all = io.read(static_cast<long>(io.size()));
    return Bytes(all.pData_, all.pData_ + all.size_);
}

PhotoReading readBytes(const Bytes& bytes) { return readPhotoData(bytes.data(), bytes.size(), "shot.jpg"); }

void setUndefined(Exiv2::ExifData& exif, const char* key, const std::string& bytes) {
    Exiv2::DataValue value(Exiv2::undefined);
    value.read(reinterpret_cast<const Exiv2::byte*>(bytes.data()), static_cast<long>(bytes.size()));
    exif[key].setValue(&value);
}

TEST(PhotoReader, ReadsTheTextsAPhotoCarries) {
    const Bytes jpeg = jpegWith([](Exiv2::ExifData& exif) {
        exif["Exif.Image.Make"] = "Acme ";
        exif["Exif.Image.Model"] = "Acme One";
        exif["Exif.Image.Artist"] = "Ann Artist";
        exif["Exif.Image.Software"] = "Ver.1.10";
        exif["Exif.Photo.BodySerialNumber"] = "  0042 ";
        exif["Exif.Photo.CameraOwnerName"] = "Olga Owner";
        exif["Exif.Photo.DateTimeOriginal"] = "2019:03:01 12:34:56";
        exif["Exif.Photo.OffsetTimeOriginal"] = "+01:00";
        setUndefined(exif, "Exif.Image.Copyright", std::string("Ann\0Bob Editor\0", 15));
    });
    const PhotoReading reading = readBytes(jpeg);
    EXPECT_EQ(reading.file, "shot.jpg");
    EXPECT_EQ(reading.make, "Acme");
    EXPECT_EQ(reading.model, "Acme One");
    EXPECT_EQ(reading.artistName, "Ann Artist");
    EXPECT_EQ(reading.firmwareVersion, "Ver.1.10");
    EXPECT_EQ(reading.serialNumber, "0042");
    EXPECT_EQ(reading.ownerName, "Olga Owner");
    EXPECT_EQ(reading.copyright, "Ann; Bob Editor");
    EXPECT_EQ(reading.dateTaken, "2019-03-01T12:34:56+01:00");
    EXPECT_FALSE(reading.shutterCount);
    EXPECT_EQ(reading.note, "The photo has no maker note, so it tells no shutter count.");
}

TEST(PhotoReader, MakerWithoutDecoderIsNamedInTheNote) {
    const Bytes jpeg = jpegWith([](Exiv2::ExifData& exif) {
        exif["Exif.Image.Make"] = "Acme";
        exif["Exif.Image.Model"] = "Acme One";
        setUndefined(exif, "Exif.Photo.MakerNote", std::string("\x01\x00\x05\x00\x07\x00\x04\x00\x00\x00" "abcd", 14));
    });
    const PhotoReading reading = readBytes(jpeg);
    EXPECT_FALSE(reading.shutterCount);
    EXPECT_EQ(reading.note, "Frametick reads no shutter count from Acme's photos.");
}

// A DNG as Adobe's converter writes it from a Pentax raw file: the original maker note
// kept in DNGPrivateData, which libexiv2 does not read.
TEST(PhotoReader, ReadsTheMakerNoteAdobeKeptInADng) {
    const Bytes date{0x07, 0xe3, 0x03, 0x01};
    const Bytes time{12, 34, 56};
    const NoteBuilder builder;
    const std::uint32_t originalOffset = 700;
    const Bytes note = builder.build(std::string("AOC\0II", 6), 6, originalOffset,
                                     {{0x0006, 7, date},
                                      {0x0007, 7, time},
                                      {0x005d, 7, encipherPentaxCount(4242, date, time)},
                                      {0x0229, 2, Bytes{'1', '2', '3', '4', '5', '6', '7', 0}}});
    Bytes data{'A', 'd', 'o', 'b', 'e', 0, 'M', 'a', 'k', 'N'};
    const auto size = static_cast<std::uint32_t>(note.size() + 6);
    for (int shift = 24; shift >= 0; shift -= 8) data.push_back(static_cast<std::uint8_t>(size >> shift));
    data.insert(data.end(), {'I', 'I'});
    for (int shift = 24; shift >= 0; shift -= 8) data.push_back(static_cast<std::uint8_t>(originalOffset >> shift));
    data.insert(data.end(), note.begin(), note.end());

    const Bytes jpeg = jpegWith([&](Exiv2::ExifData& exif) {
        exif["Exif.Image.Make"] = "PENTAX";
        exif["Exif.Image.Model"] = "PENTAX K-5";
        setUndefined(exif, "Exif.Image.DNGPrivateData", std::string(data.begin(), data.end()));
    });
    const PhotoReading reading = readBytes(jpeg);
    ASSERT_TRUE(reading.shutterCount) << reading.note;
    EXPECT_EQ(*reading.shutterCount, 4242u);
    EXPECT_EQ(reading.countSource, "Pentax 0x005d ShutterCount");
    EXPECT_EQ(reading.note, "");
}

// Which serial a photo gives where it holds more than one: EXIF's BodySerialNumber
// over the maker note's (ExifTool keeps the last it meets, and 0xa431 follows the maker
// note in the EXIF directory); of Nikon's two tags, the older 0x00a0, which follows 0x001d.
struct SerialPrecedence {
    const char* name;
    std::string bodySerial;  // EXIF 0xa431; empty: none
    bool olderNikonTag;
    std::string expected;
};

class SerialPrecedenceTable : public ::testing::TestWithParam<SerialPrecedence> {};

TEST_P(SerialPrecedenceTable, TheSerialExifToolShows) {
    const auto& c = GetParam();
    NoteBuilder builder;
    builder.little = false;
    std::vector<NoteBuilder::Entry> entries{{0x001d, 2, Bytes{'3', '0', '0', '1', '2', '3', '4', 0}}};
    if (c.olderNikonTag) entries.push_back({0x00a0, 2, Bytes{'N', 'o', '=', ' ', '3', '0', '0', '1', '2', '3', '4', 0}});
    const Bytes note = builder.build(std::string("Nikon\0\x02\x10\0\0MM\0\x2a\0\0\0\x08", 18), 18, -10, entries);
    const Bytes jpeg = jpegWith([&](Exiv2::ExifData& exif) {
        exif["Exif.Image.Make"] = "NIKON CORPORATION";
        exif["Exif.Image.Model"] = "NIKON D200";
        if (!c.bodySerial.empty()) exif["Exif.Photo.BodySerialNumber"] = c.bodySerial;
        setUndefined(exif, "Exif.Photo.MakerNote", std::string(note.begin(), note.end()));
    });
    EXPECT_EQ(readBytes(jpeg).serialNumber, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Tags, SerialPrecedenceTable,
    ::testing::Values(SerialPrecedence{"MakerNoteAlone", "", false, "3001234"},
                      SerialPrecedence{"BodySerialOverTheMakerNote", "3009999", true, "3009999"},
                      SerialPrecedence{"OlderNikonTagOverTheNewer", "", true, "No= 3001234"}),
    [](const auto& param) { return std::string(param.param.name); });

// A Nikon maker note (its own Motorola TIFF header) that a raw tool moved into the
// DNGPrivateData of an Intel-order DNG, recording the DNG's order and the note's new
// place beside it: the note's own header still says how to read it.
TEST(PhotoReader, ReadsANikonMakerNoteMovedIntoADngOfTheOtherByteOrder) {
    NoteBuilder builder;
    builder.little = false;
    const Bytes count{0x00, 0x00, 0x30, 0x39};  // 12345, as the note's order writes it
    const Bytes note = builder.build(std::string("Nikon\0\x02\x10\0\0MM\0\x2a\0\0\0\x08", 18), 18, -10,
                                     {{0x001d, 2, Bytes{'3', '0', '0', '1', '2', '3', '4', 0}}, {0x00a7, 4, count}});
    const std::uint32_t newPlace = 4096;
    Bytes data{'A', 'd', 'o', 'b', 'e', 0, 'M', 'a', 'k', 'N'};
    const auto size = static_cast<std::uint32_t>(note.size() + 6);
    for (int shift = 24; shift >= 0; shift -= 8) data.push_back(static_cast<std::uint8_t>(size >> shift));
    data.insert(data.end(), {'I', 'I'});
    for (int shift = 24; shift >= 0; shift -= 8) data.push_back(static_cast<std::uint8_t>(newPlace >> shift));
    data.insert(data.end(), note.begin(), note.end());

    const Bytes jpeg = jpegWith([&](Exiv2::ExifData& exif) {
        exif["Exif.Image.Make"] = "NIKON CORPORATION";
        exif["Exif.Image.Model"] = "NIKON D700";
        setUndefined(exif, "Exif.Image.DNGPrivateData", std::string(data.begin(), data.end()));
    });
    const PhotoReading reading = readBytes(jpeg);
    ASSERT_TRUE(reading.shutterCount) << reading.note;
    EXPECT_EQ(*reading.shutterCount, 12345u);
    EXPECT_EQ(reading.countSource, "Nikon 0x00a7 ShutterCount");
}

struct NotAPhoto {
    const char* name;
    Bytes bytes;
    const char* note;
};

class NotPhotos : public ::testing::TestWithParam<NotAPhoto> {};

TEST_P(NotPhotos, GetANoteAndNothingElse) {
    const PhotoReading reading = readBytes(GetParam().bytes);
    EXPECT_EQ(reading.file, "shot.jpg");
    EXPECT_EQ(reading.note, GetParam().note);
    EXPECT_EQ(reading.make, "");
    EXPECT_FALSE(reading.shutterCount);
    EXPECT_FALSE(reading.dateTaken);
}

const char kNotAPhoto[] = "The file is not a photo: its format is not one Frametick reads.";

INSTANTIATE_TEST_SUITE_P(
    Cases, NotPhotos,
    ::testing::Values(NotAPhoto{"Empty", {}, kNotAPhoto},
                      NotAPhoto{"Text", Bytes{'h', 'e', 'l', 'l', 'o', '\n'}, kNotAPhoto},
                      NotAPhoto{"JpegWithoutExif", jpegWith([](Exiv2::ExifData&) {}),
                                "The image holds no EXIF metadata, so it tells no shutter count."}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(PhotoReader, EveryCutOfAPhotoGivesAReadingWithoutThrowing) {
    const Bytes jpeg = jpegWith([](Exiv2::ExifData& exif) {
        exif["Exif.Image.Make"] = "Acme";
        exif["Exif.Photo.DateTimeOriginal"] = "2019:03:01 12:34:56";
        setUndefined(exif, "Exif.Photo.MakerNote", std::string(40, 'x'));
    });
    for (std::size_t size = 0; size < jpeg.size(); ++size) {
        PhotoReading reading;
        ASSERT_NO_THROW(reading = readPhotoData(jpeg.data(), size, "cut.jpg")) << size;
        EXPECT_FALSE(reading.note.empty()) << size;  // never a count, so always a reason
    }
}

TEST(PhotoReader, NullDataIsNotAPhoto) {
    EXPECT_EQ(readPhotoData(nullptr, 10, "none").note, kNotAPhoto);
}

TEST(PhotoReader, PathsThatAreNoFile) {
    const auto missing = std::filesystem::temp_directory_path() / "frametick-no-such-photo.jpg";
    std::filesystem::remove(missing);
    EXPECT_EQ(readPhoto(missing.string()).note, "The file cannot be opened.");
    EXPECT_EQ(readPhoto(missing.string()).file, missing.string());
    // A folder, and names libexiv2 would otherwise take for an address or standard input.
    for (const std::string& path : {std::filesystem::temp_directory_path().string(), std::string("-"),
                                   std::string("http://127.0.0.1:9/shot.jpg"), std::string("data:image/jpeg;base64,AAAA")}) {
        const PhotoReading reading = readPhoto(path);
        EXPECT_FALSE(reading.note.empty()) << path;
        EXPECT_EQ(reading.make, "") << path;
    }
}

struct DateCase {
    const char* exif;
    const char* offset;
    std::optional<std::string> iso;
};

TEST(ExifFields, DatesBecomeIso8601OrNothing) {
    const DateCase cases[] = {
        {"2019:03:01 12:34:56", "", "2019-03-01T12:34:56"},
        {"2019:03:01 12:34:56", "-05:30", "2019-03-01T12:34:56-05:30"},
        {"2019:03:01 12:34:56", "   :  ", "2019-03-01T12:34:56"},  // a blank offset is left out
        {"2019:03:01 12:34:56", "+25:00", "2019-03-01T12:34:56"},
        {"2019:03:01 12:34:56\0", "", "2019-03-01T12:34:56"},
        {"0000:00:00 00:00:00", "", std::nullopt},  // cameras write this for "not set"
        {"    :  :     :  :  ", "", std::nullopt},
        {"2019-03-01 12:34:56", "", std::nullopt},
        {"2019:13:01 12:34:56", "", std::nullopt},
        {"2019:03:01 24:00:00", "", std::nullopt},
        {"2019:03:01", "", std::nullopt},
        {"", "", std::nullopt},
    };
    for (const DateCase& c : cases) EXPECT_EQ(isoDate(c.exif, c.offset), c.iso) << c.exif << " " << c.offset;
}

TEST(ExifFields, TextsLoseTheirPaddingAndBecomeUtf8) {
    const std::pair<std::string, std::string> cases[] = {
        {"NIKON CORPORATION", "NIKON CORPORATION"},
        {"  Ver.1.00   ", "Ver.1.00"},
        {std::string("Canon\0garbage", 13), "Canon"},
        {"tab\there", "tabhere"},
        {"J\xf6" "rg", "J\xc3\xb6" "rg"},       // Latin-1, as older bodies write
        {"J\xc3\xb6" "rg", "J\xc3\xb6" "rg"},   // already UTF-8
        {"\xe2\x82", "\xc3\xa2\xc2\x82"},  // a cut UTF-8 sequence is taken as Latin-1
        {"   ", ""},
    };
    for (const auto& [raw, clean] : cases) EXPECT_EQ(cleanText(raw), clean) << raw;
}

// A photo an editor exported: the serial only in XMP's aux:SerialNumber, with EXIF but
// no maker note, or with no EXIF at all.
TEST(PhotoReader, SerialFromXmpAloneWithOrWithoutExif) {
#ifndef EXV_HAVE_XMP_TOOLKIT
    GTEST_SKIP() << "this build's libexiv2 has no XMP toolkit, so it reads no XMP";
#endif
    const auto xmpSerialOnly = [](Exiv2::XmpData& xmp) { xmp["Xmp.aux.SerialNumber"] = "BHX123456"; };
    const Bytes withExif = jpegWith(
        [](Exiv2::ExifData& exif) {
            exif["Exif.Image.Make"] = "OLYMPUS CORPORATION";
            exif["Exif.Image.Model"] = "E-M1";
        },
        xmpSerialOnly);
    const PhotoReading exported = readBytes(withExif);
    EXPECT_EQ(exported.serialNumber, "BHX123456");
    EXPECT_EQ(exported.note, "The photo has no maker note, so it tells no shutter count.");
    const PhotoReading bare = readBytes(jpegWith([](Exiv2::ExifData&) {}, xmpSerialOnly));
    EXPECT_EQ(bare.serialNumber, "BHX123456");
}

}  // namespace
}  // namespace frametick::photo
