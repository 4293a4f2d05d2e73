// One body, however it was read: over USB, from its photos, by an older build. The
// body key that groups readings; a camera's and a photo's reading of one body kept as
// one; and a file of the older layout mended as it is opened.

#include <gtest/gtest.h>

#include <string>

#include "OlderLayouts.h"
#include "RawFile.h"
#include "Readings.h"
#include "TempFolder.h"
#include "history/BodyKey.h"
#include "history/HistoryStore.h"
#include "history/sqlite/Schema.h"

namespace frametick::history {
namespace {

using test::kLayoutOneTables;
using test::kLayoutTwoAdditions;
using test::RawFile;
using test::reading;
using test::TempFolder;

struct Names {
    std::string make, model, serial;
};

struct KeyCase {
    const char* name;
    Names a;
    Names b;
    bool sameBody;
};

class BodyKeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(BodyKeyTable, SameBodyWhateverThePathCallsIt) {
    const auto& c = GetParam();
    EXPECT_EQ(bodyKey(c.a.make, c.a.model, c.a.serial) == bodyKey(c.b.make, c.b.model, c.b.serial), c.sameBody)
        << bodyKey(c.a.make, c.a.model, c.a.serial) << " / " << bodyKey(c.b.make, c.b.model, c.b.serial);
}

// Each maker's pair: what the body tells over USB (first) against what its photos record.
INSTANTIATE_TEST_SUITE_P(
    Makers, BodyKeyTable,
    ::testing::Values(
        // libgphoto2 pads a Nikon's DeviceInfo serial with zeros; its photos do not.
        KeyCase{"NikonPadded", {"Nikon Corporation", "D5300", "0002567806"}, {"NIKON CORPORATION", "NIKON D5300", "2567806"}, true},
        // Older Nikon bodies write "No= " before the number.
        KeyCase{"NikonOlderTag", {"Nikon Corporation", "D70", "0020025585"}, {"NIKON CORPORATION", "NIKON D70", "No= 20025585"}, true},
        KeyCase{"NikonOtherBody", {"Nikon Corporation", "D5300", "0002567807"}, {"NIKON CORPORATION", "NIKON D5300", "2567806"}, false},
        KeyCase{"NikonOtherModel", {"Nikon Corporation", "D5300", "2567806"}, {"NIKON CORPORATION", "NIKON D5600", "2567806"}, false},
        // The EOS body serial over USB (EDSDK's property, libgphoto2's eosserialnumber).
        KeyCase{"Canon", {"Canon Inc.", "Canon EOS 5D Mark II", "0210104331"}, {"Canon", "Canon EOS 5D Mark II", "0210104331"}, true},
        KeyCase{"CanonTwelveDigits", {"Canon Inc.", "Canon EOS R5", "023021000484"}, {"Canon", "Canon EOS R5", "23021000484"}, true},
        // Canon's USB device serial (where the body serial is not offered) is another number.
        KeyCase{"CanonDeviceSerial", {"Canon Inc.", "Canon EOS R5", "A1B2C3D4E5F60718293A4B5C6D7E8F90"},
                {"Canon", "Canon EOS R5", "023021000484"}, false},
        KeyCase{"CanonFiveDIsNotTheMarkII", {"Canon", "Canon EOS 5D", "1"}, {"Canon", "Canon EOS 5D Mark II", "1"}, false},
        KeyCase{"Fujifilm", {"FUJIFILM", "X-T3", "94A51234"}, {"FUJIFILM", "X-T3", "94a51234"}, true},
        KeyCase{"OmSystem", {"OMSYSTEM", "OM-1", "BJMA03234"}, {"OM Digital Solutions", "OM-1", "BJMA03234"}, true},
        KeyCase{"Olympus", {"OLYMPUS", "E-M1MarkIII", "BHV201234"}, {"OLYMPUS CORPORATION", "E-M1MarkIII", "BHV201234"}, true},
        KeyCase{"Pentax", {"RICOH IMAGING COMPANY, LTD.", "PENTAX K-3", "4973893"}, {"RICOH IMAGING COMPANY, LTD.", "PENTAX K-3", "4973893"}, true},
        // Sony's photos record an internal serial of another form: two bodies to the key.
        KeyCase{"SonyKeptApart", {"Sony Corporation", "ILCE-1", "00000000000000003283950045312345"}, {"SONY", "ILCE-1", "6a0d700f"}, false},
        // A model that is only a maker's word stays whole ("no make" readings of old files).
        KeyCase{"ModelNeverEmptied", {"D70", "D70", "1"}, {"", "D70", "1"}, true},
        KeyCase{"NoSerialIsOneBodyPerModel", {"NIKON CORPORATION", "NIKON D850", ""}, {"Nikon Corporation", "D850", ""}, true}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(SerialKey, FormsOfOneNumber) {
    EXPECT_EQ(serialKey(" 0002567806 "), "2567806");
    EXPECT_EQ(serialKey("No= 20025585"), "20025585");
    EXPECT_EQ(serialKey("no=100005e5"), "100005E5");
    EXPECT_EQ(serialKey("No="), "NO=");  // nothing after it: kept, not emptied
    EXPECT_EQ(serialKey("0000"), "");
    EXPECT_EQ(serialKey(""), "");
}

Reading cameraReading(std::string make, std::string model, std::string serial, std::uint64_t count) {
    Reading r = reading(std::move(serial), count, "2026-03-01T10:00:00Z", std::move(model), Source::Camera);
    r.make = std::move(make);
    r.origin = "usb:001,004";
    return r;
}

TEST(OneBody, ACameraReadingAndItsPhotosAreOneBodyAndOneCountIsOneReading) {
    TempFolder folder;
    auto store = HistoryStore::open(folder / "history.sqlite").store;
    ASSERT_TRUE(store);
    EXPECT_EQ(store->record(cameraReading("Nikon Corporation", "D5300", "0002567806", 14000)), "");
    auto photo = reading("2567806", 14000, "2026-03-01T09:59:00", "NIKON D5300");
    EXPECT_EQ(store->record(photo), "");  // the same count, from the photo: already there
    EXPECT_EQ(store->record(reading("2567806", 12000, "2026-01-01T10:00:00", "NIKON D5300")), "");
    EXPECT_EQ(store->record(reading("2567807", 14000, "2026-03-01T09:59:00", "NIKON D5300")), "");  // another body
    const auto rows = store->readings();
    ASSERT_EQ(rows.size(), 3u);
    // The body's readings side by side, oldest first, whichever path each came by.
    EXPECT_EQ(rows[0].shutterCount, 12000u);
    EXPECT_EQ(rows[1].shutterCount, 14000u);
    EXPECT_EQ(rows[1].source, Source::Camera);
    EXPECT_EQ(rows[2].serial, "2567807");
    // Found by either form of the serial, and by either form of the model.
    EXPECT_EQ(store->readingsOf("0002567806").size(), 2u);
    EXPECT_EQ(store->readingsOf("2567806").size(), 2u);
    EXPECT_EQ(store->readingsOf("D5300").size(), 3u);
    EXPECT_EQ(store->readingsOf("NIKON D5300").size(), 3u);
    EXPECT_EQ(store->readingsOf("D530").size(), 0u);
}

// The layout older builds wrote (version 2), as they wrote it.
void writeLayoutTwo(const std::filesystem::path& path) {
    RawFile raw(path);
    raw.exec(std::string(kLayoutOneTables) + kLayoutTwoAdditions +
             "PRAGMA application_id = 1179929416; PRAGMA user_version = 2;");
}

void insertOld(RawFile& raw, const std::string& make, const std::string& model, const std::string& serial, int count,
               const std::string& source) {
    raw.exec("INSERT INTO reading (make, model, serial, shutter_count, source, recorded_at, read_at, owner_name) VALUES ('" +
             make + "', '" + model + "', '" + serial + "', " + std::to_string(count) + ", '" + source +
             "', '2025-0" + std::to_string(1 + count % 9) + "-01T10:00:00', '2025-12-01T10:00:00Z', 'kept')");
}

std::string serialOf(RawFile& raw, int count) {
    return raw.text("SELECT serial FROM reading WHERE shutter_count = " + std::to_string(count));
}
std::string makeOf(RawFile& raw, int count) { return raw.text("SELECT make FROM reading WHERE shutter_count = " + std::to_string(count)); }

TEST(LayoutThree, AnOlderFileIsMendedAsItIsOpenedAndLosesNothing) {
    TempFolder folder;
    const auto path = folder / "history.sqlite";
    writeLayoutTwo(path);
    {
        RawFile raw(path);
        // Canon photos as libexiv2 printed their serial, with the D30's formula.
        insertOld(raw, "Canon", "Canon EOS 5D Mark II", "0c8561451", 1001, "photo");
        insertOld(raw, "Canon", "Canon EOS 300D DIGITAL", "21f938089", 1002, "photo");
        insertOld(raw, "Canon", "Canon EOS-1D Mark III", "000741540", 1003, "photo");
        // The D30's own photos were printed rightly; a camera reading's serial is the body's.
        insertOld(raw, "Canon", "Canon EOS D30", "093107059", 1004, "photo");
        insertOld(raw, "Canon", "Canon EOS 5D Mark II", "0210104331", 1005, "camera");
        // A serial that is not of that form, and one whose low half is past 16 bits.
        insertOld(raw, "Canon", "Canon EOS 600D", "043022015995", 1006, "photo");
        insertOld(raw, "Canon", "Canon EOS 20D", "0c8599999", 1007, "photo");
        // Camera readings recorded with the model's first word as their make.
        insertOld(raw, "X-T3", "X-T3", "94A51234", 2001, "camera");
        insertOld(raw, "FUJIFILM", "X-T3", "94A51234", 2002, "photo");
        insertOld(raw, "D70", "D70", "0020025585", 2003, "camera");
        insertOld(raw, "Canon", "Canon EOS R5", "023021000484", 2004, "camera");
        // Once mended, this one would repeat the next: it keeps its texts.
        insertOld(raw, "Canon", "Canon EOS 5D Mark II", "0c8561451", 3001, "photo");
        insertOld(raw, "Canon", "Canon EOS 5D Mark II", "0210104331", 3001, "photo");
    }
    auto opened = HistoryStore::open(path);
    ASSERT_TRUE(opened.store) << (opened.messages.empty() ? "" : opened.messages.front());
    EXPECT_TRUE(opened.messages.empty());

    RawFile raw(path);
    EXPECT_EQ(raw.text("PRAGMA user_version"), std::to_string(kSchemaVersion));
    EXPECT_EQ(raw.text("SELECT count(*) FROM reading"), "13");
    EXPECT_EQ(raw.text("SELECT count(*) FROM reading WHERE owner_name = 'kept'"), "13");
    EXPECT_EQ(serialOf(raw, 1001), "0210104331");
    EXPECT_EQ(serialOf(raw, 1002), "0570004681");
    EXPECT_EQ(serialOf(raw, 1003), "500292");
    EXPECT_EQ(serialOf(raw, 1004), "093107059");
    EXPECT_EQ(serialOf(raw, 1005), "0210104331");
    EXPECT_EQ(serialOf(raw, 1006), "043022015995");
    EXPECT_EQ(serialOf(raw, 1007), "0c8599999");
    EXPECT_EQ(makeOf(raw, 2001), "FUJIFILM");  // as the body's photo names it
    EXPECT_EQ(makeOf(raw, 2003), "");          // nothing names this body's maker
    EXPECT_EQ(makeOf(raw, 2004), "Canon");
    EXPECT_EQ(raw.text("SELECT count(*) FROM reading WHERE body = ''"), "0");

    // The 5D Mark II read over USB and from its photos: one body.
    const auto mark2 = opened.store->readingsOf("0210104331");
    EXPECT_EQ(mark2.size(), 4u);
    const auto fuji = opened.store->readingsOf("94A51234");
    ASSERT_EQ(fuji.size(), 2u);
    EXPECT_EQ(bodyKey(fuji[0].make, fuji[0].model, fuji[0].serial), bodyKey(fuji[1].make, fuji[1].model, fuji[1].serial));

    // A new reading of the mended body joins it; its count from a photo read before is not repeated.
    auto again = cameraReading("Canon Inc.", "Canon EOS 5D Mark II", "0210104331", 1001);
    EXPECT_EQ(opened.store->record(again), "");
    EXPECT_EQ(raw.text("SELECT count(*) FROM reading"), "13");
}

}  // namespace
}  // namespace frametick::history
