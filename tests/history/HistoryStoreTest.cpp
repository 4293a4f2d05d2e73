// The history file: its layout and migration, one row per body and count, and
// what happens to a damaged, foreign or newer one (read-only and full ones are
// the platforms' own: linux/).

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "RawFile.h"
#include "Readings.h"
#include "TempFolder.h"
#include "history/HistoryStore.h"
#include "history/Schema.h"

namespace frametick::history {
namespace {

using test::movedAside;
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
        raw.exec("CREATE TABLE reading (id INTEGER PRIMARY KEY, make TEXT NOT NULL, model TEXT NOT NULL,"
                 " serial TEXT NOT NULL, shutter_count INTEGER NOT NULL CHECK (shutter_count >= 0),"
                 " mechanical_count INTEGER CHECK (mechanical_count >= 0),"
                 " source TEXT NOT NULL CHECK (source IN ('camera', 'photo')), recorded_at TEXT, read_at TEXT NOT NULL,"
                 " UNIQUE (make, model, serial, shutter_count));"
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
