// The history file: its layout and migration, one row per body and count, and
// what happens to a damaged, foreign or newer one (read-only and full ones are
// the platforms' own: linux/).

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "OlderLayouts.h"
#include "RawFile.h"
#include "Readings.h"
#include "TempFolder.h"
#include "history/BodyKey.h"
#include "history/HistoryStore.h"
#include "history/sqlite/SqliteStore.h"
#include "history/sqlite/Schema.h"

namespace frametick::history {
namespace {

using test::movedAside;
using test::kLayoutOneTables;
using test::kLayoutTwoAdditions;
using test::kLayoutThreeAdditions;
using test::kLayoutFourAdditions;
using test::RawFile;
using test::reading;
using test::writeBytes;
using test::TempFolder;

TEST(HistorySchema, ANewFileIsLaidOutAndInWalMode) {
    TempFolder folder;
    const auto path = folder / "new/deeper/history.sqlite";
    auto opened = HistoryStore::open(path);
    ASSERT_TRUE(opened.store) << (opened.messages.empty() ? "" : opened.messages.front());
    EXPECT_TRUE(opened.messages.empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    RawFile raw(path);
    EXPECT_EQ(raw.text("PRAGMA user_version"), std::to_string(kSchemaVersion));
    EXPECT_EQ(raw.text("PRAGMA application_id"), std::to_string(kApplicationId));
    EXPECT_EQ(raw.text("PRAGMA journal_mode"), "wal");
}

TEST(HistorySchema, AVersionOneFileIsMigratedAndKeepsItsReadings) {
    TempFolder folder;
    const auto path = folder / "history.sqlite";
    {
        RawFile raw(path);
        raw.exec(std::string(kLayoutOneTables) +
                 "INSERT INTO reading (make, model, serial, shutter_count, source, recorded_at, read_at)"
                 " VALUES ('Canon', 'Canon EOS 7D', '0580123456', 48213, 'camera', '2025-06-01T09:00:00Z', '2025-06-01T09:00:00Z');"
                 "PRAGMA application_id = 1179929416; PRAGMA user_version = 1;");
    }
    auto opened = HistoryStore::open(path);
    ASSERT_TRUE(opened.store);
    EXPECT_TRUE(opened.messages.empty());
    EXPECT_EQ(RawFile(path).text("PRAGMA user_version"), std::to_string(kSchemaVersion));
    auto r = reading("0580123456", 50000, "2026-06-01T09:00:00Z", "Canon EOS 7D");
    r.make = "Canon";
    r.ownerName = "Ada";
    EXPECT_EQ(opened.store->record(r), "");
    const auto rows = opened.store->readingsOf("0580123456");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].shutterCount, 48213u);
    EXPECT_EQ(rows[0].ownerName, "");  // a column the old layout lacked
    EXPECT_EQ(rows[1].ownerName, "Ada");
}

// Layout 4, the last without a photo's image count: read as it is, then migrated by
// a writer with every reading kept under its id (what waits to be sent still named by
// it), and a photo's image count recorded beside them.
TEST(HistorySchema, AVersionFourFileGainsTheImageCountAndKeepsItsReadings) {
    TempFolder folder;
    const auto path = folder / "history.sqlite";
    const std::string body = bodyKey("FUJIFILM", "X-T5", "5AB01234");
    {
        RawFile raw(path);
        raw.exec(std::string(kLayoutOneTables) + kLayoutTwoAdditions + kLayoutThreeAdditions + kLayoutFourAdditions +
                 "INSERT INTO reading (id, make, model, serial, shutter_count, source, recorded_at, read_at, body) VALUES"
                 " (7, 'FUJIFILM', 'X-T5', '5AB01234', 4321, 'camera', '2025-06-01T09:00:00Z', '2025-06-01T09:00:00Z', '" + body + "'),"
                 " (9, 'FUJIFILM', 'X-T5', '5AB01234', 4400, 'camera', '2025-07-01T09:00:00Z', '2025-07-01T09:00:00Z', '" + body + "');"
                 "INSERT INTO to_send VALUES (9);"
                 "PRAGMA application_id = 1179929416; PRAGMA user_version = 4;");
    }
    {
        auto reader = HistoryStore::openForReading(path);
        ASSERT_TRUE(reader.store);
        EXPECT_EQ(reader.store->readingsOf("5AB01234").size(), 2u);
        EXPECT_EQ(RawFile(path).text("PRAGMA user_version"), "4");  // migrated in memory only
    }
    auto opened = SqliteStore::open(path);
    ASSERT_TRUE(opened.store);
    EXPECT_TRUE(opened.messages.empty());
    EXPECT_EQ(RawFile(path).text("PRAGMA user_version"), std::to_string(kSchemaVersion));
    auto& store = static_cast<SqliteStore&>(*opened.store);
    const auto waiting = store.waiting();
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].id, 9);
    EXPECT_EQ(waiting[0].reading.shutterCount, 4400u);
    auto photo = reading("5AB01234", 0, "2025-08-01T09:00:00Z", "X-T5");
    photo.make = "FUJIFILM";
    photo.imageCount = 321;
    bool added = false;
    EXPECT_EQ(store.record(photo, &added), "");
    EXPECT_TRUE(added);
    opened.store.reset();
    // The migrated file is of this layout: opened again, nothing is moved aside.
    auto again = HistoryStore::open(path);
    ASSERT_TRUE(again.store);
    EXPECT_TRUE(again.messages.empty());
    const auto rows = again.store->readingsOf("5AB01234");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].shutterCount, 4321u);
    EXPECT_EQ(rows[1].shutterCount, 4400u);
    EXPECT_EQ(rows[2].imageCount, std::optional<std::uint64_t>(321));
    EXPECT_EQ(RawFile(path).text("SELECT group_concat(id) FROM (SELECT id FROM reading ORDER BY id)"), "7,9,10");
}

// A photo's image count kept on a desk for its server: one row and one place in the
// queue however often it is kept, named by the id it was kept under; another day's
// photo at the same number, and the body's shutter count at it, wait apart.
TEST(HistoryStore, AnImageCountWaitsToBeSentOnce) {
    TempFolder folder;
    auto opened = SqliteStore::open(folder / "desk.sqlite");
    ASSERT_TRUE(opened.store);
    auto& desk = static_cast<SqliteStore&>(*opened.store);
    auto photo = reading("5AB01234", 0, "2026-01-01T10:00:00Z", "X-T5");
    photo.imageCount = 500;
    auto undated = photo;
    undated.recordedAt.clear();
    auto later = photo;
    later.recordedAt = "2027-01-01T10:00:00Z";
    auto usb = reading("5AB01234", 500, "2026-01-01T10:00:00Z", "X-T5", Source::Camera);
    std::vector<std::int64_t> ids;
    for (const auto& r : {photo, photo, undated, undated, later, usb}) {
        std::int64_t id = 0;
        ASSERT_EQ(desk.keepToSend(r, &id), "");
        ids.push_back(id);
    }
    EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 1, 2, 2, 3, 4}));
    const auto waiting = desk.waiting();
    ASSERT_EQ(waiting.size(), 4u);
    EXPECT_EQ(waiting[0].reading.imageCount, std::optional<std::uint64_t>(500));
    EXPECT_EQ(waiting[1].reading.recordedAt, "");
    EXPECT_EQ(waiting[3].reading.imageCount, std::nullopt);
    EXPECT_EQ(waiting[3].reading.shutterCount, 500u);
}

TEST(HistorySchema, TheQuickLayoutCheckKnowsTheLayoutTheStepsMake) { EXPECT_TRUE(currentLayoutWrittenOut()); }

TEST(HistorySchema, AFileFromANewerFrametickIsLeftAlone) {
    TempFolder folder;
    const auto path = folder / "history.sqlite";
    HistoryStore::open(path);
    RawFile(path).exec("PRAGMA user_version = 99");
    auto opened = HistoryStore::open(path);
    EXPECT_FALSE(opened.store);
    ASSERT_EQ(opened.messages.size(), 1u);
    EXPECT_NE(opened.messages[0].find("newer Frametick"), std::string::npos) << opened.messages[0];
    EXPECT_TRUE(movedAside(folder.path()).empty());
    EXPECT_EQ(RawFile(path).text("PRAGMA user_version"), "99");
}

TEST(HistoryStore, OneRowPerBodyAndCount) {
    TempFolder folder;
    auto store = HistoryStore::open(folder / "history.sqlite").store;
    ASSERT_TRUE(store);
    EXPECT_EQ(store->record(reading("6023532", 46490, "2020-01-25T10:00:00")), "");
    EXPECT_EQ(store->record(reading("6023532", 46490, "2020-01-26T10:00:00")), "");  // the same photo, read again
    EXPECT_EQ(store->record(reading("6023532", 40000, "2019-06-01T10:00:00")), "");
    EXPECT_EQ(store->record(reading("3004871", 46490, "2020-01-25T10:00:00")), "");  // another body, same count
    const auto rows = store->readings();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].serial, "3004871");
    EXPECT_EQ(rows[1].shutterCount, 40000u);  // by date within a body
    EXPECT_EQ(rows[2].recordedAt, "2020-01-25T10:00:00");  // the first kept
}

TEST(HistoryStore, FindsBodiesBySerialOrModelAndKeepsHostileTextsAsText) {
    TempFolder folder;
    auto store = HistoryStore::open(folder / "history.sqlite").store;
    ASSERT_TRUE(store);
    auto hostile = reading("X'; DROP TABLE reading; --", 10);
    hostile.ownerName = "Robert'); DROP TABLE reading;--";
    EXPECT_EQ(store->record(hostile), "");
    EXPECT_EQ(store->record(reading("6023532", 20)), "");
    EXPECT_EQ(store->readingsOf("X'; DROP TABLE reading; --").size(), 1u);
    EXPECT_EQ(store->readingsOf("X'; DROP TABLE reading; --")[0].ownerName, "Robert'); DROP TABLE reading;--");
    EXPECT_EQ(store->readingsOf("nikon d850").size(), 2u);
    EXPECT_EQ(store->readingsOf("NIKON CORPORATION NIKON D850").size(), 2u);
    // The model as a Nikon names itself over USB finds its photos' readings too; a
    // near name finds nothing.
    EXPECT_EQ(store->readingsOf("D850").size(), 2u);
    EXPECT_EQ(store->readingsOf("D85").size(), 0u);
    EXPECT_EQ(store->readingsOf("' OR 1=1 --").size(), 0u);
}

TEST(HistoryStore, ACountPastSigned64BitsIsRefusedNotWrapped) {
    TempFolder folder;
    auto store = HistoryStore::open(folder / "history.sqlite").store;
    ASSERT_TRUE(store);
    EXPECT_NE(store->record(reading("1", UINT64_MAX)), "");
    EXPECT_TRUE(store->readings().empty());
}

// A damaged or foreign file is moved aside, named, and a new history begun.
struct DamageCase {
    const char* name;
    void (*make)(const std::filesystem::path&);
};

const DamageCase kDamage[] = {
    {"text", [](const std::filesystem::path& p) { writeBytes(p, "these are someone's notes, not a database\n"); }},
    {"cut-header", [](const std::filesystem::path& p) { writeBytes(p, std::string("SQLite format 3\0\x10\0", 19)); }},
    {"foreign-database", [](const std::filesystem::path& p) { RawFile(p).exec("CREATE TABLE invoices (id INTEGER, total REAL)"); }},
    {"garbled-pages", [](const std::filesystem::path& p) {
         {
             auto store = HistoryStore::open(p).store;
             for (int i = 0; i < 200; ++i) store->record(reading(std::to_string(i), 1000u + static_cast<unsigned>(i)));
         }
         std::string bytes;
         {
             std::ifstream in(p, std::ios::binary);
             bytes.assign(std::istreambuf_iterator<char>(in), {});
         }
         for (std::size_t i = 100; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(0xA5);
         writeBytes(p, bytes);
     }},
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class HistoryDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(HistoryDamage, IsMovedAsideNamedAndANewHistoryBegun) {
    TempFolder folder;
    const auto path = folder / "history.sqlite";
    GetParam().make(path);
    const auto before = std::filesystem::file_size(path);
    auto opened = HistoryStore::open(path);
    ASSERT_TRUE(opened.store);
    auto aside = movedAside(folder.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(std::filesystem::file_size(aside[0]), before);  // nothing deleted
    ASSERT_EQ(opened.messages.size(), 1u);
    EXPECT_NE(opened.messages[0].find(aside[0].string()), std::string::npos) << opened.messages[0];
    EXPECT_EQ(opened.store->record(reading("6023532", 46490)), "");
    EXPECT_EQ(opened.store->readings().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Files, HistoryDamage, ::testing::ValuesIn(kDamage),
                         [](const auto& param) {
                             std::string name = param.param.name;
                             for (auto& c : name) if (c == '-') c = '_';
                             return name;
                         });

// Damage past the first page: a flipped byte deep in the file, or a layout version
// that does not match the tables. SQLite opens such a file and fails only where it
// meets the damage; the file is then moved aside all the same, and every reading
// still whole on its page is carried into the new history.
constexpr int kFixtureReadings = 400;
constexpr std::size_t kPageTypeOffset = 0;
constexpr std::size_t kCellCountOffset = 3;

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::size_t pageSizeOf(const std::string& bytes) {
    const std::size_t size = (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
    return size == 1 ? 65536 : size;
}

// A history of kFixtureReadings readings, closed (its WAL written into the file).
void writeFixture(const std::filesystem::path& path) {
    auto store = HistoryStore::open(path).store;
    ASSERT_TRUE(store);
    for (int i = 0; i < kFixtureReadings; ++i) {
        auto r = reading(std::to_string(1000 + i % 7), 5000u + static_cast<unsigned>(i));
        r.ownerName = "Owner " + std::to_string(i);
        ASSERT_EQ(store->record(r), "");
    }
}

// Flips every bit of one byte of page `page` (from 1).
void flip(const std::filesystem::path& path, std::size_t page, std::size_t offset) {
    std::string bytes = fileBytes(path);
    const std::size_t at = (page - 1) * pageSizeOf(bytes) + offset;
    ASSERT_LT(at, bytes.size());
    bytes[at] = static_cast<char>(~bytes[at]);
    writeBytes(path, bytes);
}

std::size_t readingsRootPage(const std::filesystem::path& path) {
    return std::stoul(RawFile(path).text("SELECT rootpage FROM sqlite_master WHERE name = 'reading'"));
}

// The table leaf pages (type 13) past the first, in file order.
std::vector<std::size_t> tableLeaves(const std::filesystem::path& path) {
    const std::string bytes = fileBytes(path);
    const std::size_t size = pageSizeOf(bytes);
    std::vector<std::size_t> leaves;
    for (std::size_t page = 2; page * size <= bytes.size(); ++page)
        if (bytes[(page - 1) * size] == 0x0D) leaves.push_back(page);
    return leaves;
}

struct DeepDamage {
    const char* name;
    // Damages the fixture; returns how many of its readings the damage destroyed.
    int (*make)(const std::filesystem::path&);
    bool seenAtOpen;    // else first met by a write or a read
    bool seenByWrite;   // a new reading cannot be written into it
};

const DeepDamage kDeepDamage[] = {
    {"readings-root-page", [](const std::filesystem::path& p) {
         flip(p, readingsRootPage(p), kPageTypeOffset);
         return 0;  // every leaf is whole: the root only leads to them
     }, false, true},
    {"readings-data-page", [](const std::filesystem::path& p) {
         const auto leaves = tableLeaves(p);
         if (leaves.size() < 3) {
             ADD_FAILURE() << "the fixture needs several leaf pages";
             return 0;
         }
         const std::size_t page = leaves[leaves.size() / 2];
         const std::string bytes = fileBytes(p);
         const std::size_t base = (page - 1) * pageSizeOf(bytes);
         const int cells = (static_cast<unsigned char>(bytes[base + kCellCountOffset]) << 8) |
                           static_cast<unsigned char>(bytes[base + kCellCountOffset + 1]);
         flip(p, page, kPageTypeOffset);
         return cells;  // that page's readings are gone
     }, false, false},
    {"version-zero", [](const std::filesystem::path& p) {
         RawFile(p).exec("PRAGMA user_version = 0");
         return 0;
     }, true, true},
    {"version-older-than-tables", [](const std::filesystem::path& p) {
         RawFile(p).exec("PRAGMA user_version = 1");
         return 0;
     }, true, true},
    {"tables-older-than-version", [](const std::filesystem::path& p) {
         RawFile(p).exec("DROP INDEX reading_serial");
         return 0;
     }, true, true},
};

void PrintTo(const DeepDamage& c, std::ostream* os) { *os << c.name; }

class HistoryDeepDamage : public ::testing::TestWithParam<DeepDamage> {};

TEST_P(HistoryDeepDamage, IsMovedAsideWithEveryReadableReadingCarriedOver) {
    TempFolder folder;
    const auto path = folder / "history.sqlite";
    writeFixture(path);
    const auto original = HistoryStore::open(path).store->readings();
    ASSERT_EQ(original.size(), static_cast<std::size_t>(kFixtureReadings));
    const int lost = GetParam().make(path);
    if (!GetParam().seenAtOpen) {  // the damage is real: SQLite itself cannot read every row
        EXPECT_NE(RawFile(path).text("SELECT count(owner_name) FROM reading"), std::to_string(kFixtureReadings));
    }

    auto opened = HistoryStore::open(path);
    ASSERT_TRUE(opened.store);
    EXPECT_EQ(movedAside(folder.path()).size(), GetParam().seenAtOpen ? 1u : 0u);
    auto messages = opened.messages;
    // Recording and reading both go on past the damage.
    EXPECT_EQ(opened.store->record(reading("777", 1)), "");
    std::vector<Reading> after;
    opened.store->readWhole([&] { after = opened.store->readings(); });
    for (auto& message : opened.store->takeMessages()) messages.push_back(std::move(message));

    const auto aside = movedAside(folder.path());
    ASSERT_EQ(aside.size(), 1u);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(aside[0].string()), std::string::npos) << messages[0];
    const std::size_t carried = original.size() - static_cast<std::size_t>(lost);
    // Written before the damage was met, the new reading is carried over too.
    const std::size_t said = carried + (GetParam().seenByWrite ? 0 : 1);
    EXPECT_NE(messages[0].find("with the " + std::to_string(said) + " readings that could still be read"),
              std::string::npos) << messages[0];
    // The readings carried are the originals, every text intact, and the new one.
    ASSERT_EQ(after.size(), carried + 1);
    std::size_t matched = 0;
    for (const auto& r : after) {
        if (r.serial == "777") continue;
        const auto same = std::find_if(original.begin(), original.end(), [&](const Reading& o) {
            return o.serial == r.serial && o.shutterCount == r.shutterCount && o.ownerName == r.ownerName &&
                   o.origin == r.origin && o.recordedAt == r.recordedAt && o.readAt == r.readAt && o.make == r.make &&
                   o.model == r.model && o.source == r.source;
        });
        matched += same != original.end();
    }
    EXPECT_EQ(matched, carried);
    EXPECT_EQ(RawFile(path).text("PRAGMA integrity_check"), "ok");
}

INSTANTIATE_TEST_SUITE_P(Files, HistoryDeepDamage, ::testing::ValuesIn(kDeepDamage),
                         [](const auto& param) {
                             std::string name = param.param.name;
                             for (auto& c : name) if (c == '-') c = '_';
                             return name;
                         });

// An older layout's readings carried out of a damaged file are keyed to their bodies as
// a migration keys them: a Canon photo's serial as libexiv2 once printed it joins the
// body read over the cable.
TEST(HistoryDeepDamage, ReadingsOfAnOlderLayoutJoinTheirBodies) {
    TempFolder folder;
    const auto path = folder / "history.sqlite";
    {
        RawFile raw(path);
        raw.exec(std::string(kLayoutOneTables) + kLayoutTwoAdditions +
                 "INSERT INTO reading (make, model, serial, shutter_count, source, recorded_at, read_at)"
                 " VALUES ('Canon', 'Canon EOS 5D Mark II', '0c8561451', 41000, 'photo', '2025-06-01T09:00:00Z',"
                 " '2025-06-02T09:00:00Z');"
                 // A version its tables do not match: damage, seen at open.
                 "PRAGMA application_id = 1179929416; PRAGMA user_version = 1;");
    }
    auto opened = HistoryStore::open(path);
    ASSERT_TRUE(opened.store);
    ASSERT_EQ(movedAside(folder.path()).size(), 1u);
    auto cable = reading("0210104331", 42000, "2026-06-01T09:00:00Z", "Canon EOS 5D Mark II");
    cable.make = "Canon";
    EXPECT_EQ(opened.store->record(cable), "");
    const auto rows = opened.store->readingsOf("0210104331");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].shutterCount, 41000u);
    EXPECT_EQ(rows[0].serial, "0210104331");
    EXPECT_EQ(rows[1].shutterCount, 42000u);
}

TEST(HistoryDeepDamage, ATableOrIndexOfTheUsersOwnIsNoDamage) {
    TempFolder folder;
    const auto path = folder / "history.sqlite";
    HistoryStore::open(path).store->record(reading("1", 1));
    RawFile(path).exec("CREATE TABLE my_notes (serial TEXT, note TEXT); CREATE INDEX my_counts ON reading (shutter_count)");
    auto opened = HistoryStore::open(path);
    ASSERT_TRUE(opened.store);
    EXPECT_TRUE(opened.messages.empty());
    EXPECT_TRUE(movedAside(folder.path()).empty());
    EXPECT_EQ(opened.store->readings().size(), 1u);
}

TEST(HistoryDamage, ASecondDamagedFileIsMovedAsideBesideTheFirst) {
    TempFolder folder;
    const auto path = folder / "history.sqlite";
    writeBytes(path, "first");
    HistoryStore::open(path);
    std::filesystem::remove(path);
    writeBytes(path, "second");
    HistoryStore::open(path);
    EXPECT_EQ(movedAside(folder.path()).size(), 2u);
}

}  // namespace
}  // namespace frametick::history
