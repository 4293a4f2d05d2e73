// The store's rules, one table of cases run against each engine: the SQLite file and
// the PostgreSQL server (where the tests started one).

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

#include "Readings.h"
#include "TempFolder.h"
#include "history/BodyKey.h"
#include "history/IsoTime.h"
#include "history/OpenHistory.h"
#include "postgresql/TestServer.h"

namespace frametick::history {
namespace {

using test::reading;

enum class Engine { Sqlite, Postgresql };

struct Case {
    const char* name;
    std::function<void(HistoryStore&)> check;
};

std::vector<std::string> counts(const std::vector<Reading>& readings) {
    std::vector<std::string> out;
    for (const auto& r : readings)
        out.push_back(r.serial + ":" + (r.imageCount ? "image " + std::to_string(*r.imageCount) : std::to_string(r.shutterCount)));
    return out;
}

// A Fujifilm photo that tells its image counter only.
Reading imageCounted(std::uint64_t imageCount, std::string recordedAt = "2026-01-01T10:00:00Z", std::string serial = "5AB01234") {
    Reading r = reading(std::move(serial), 0, std::move(recordedAt), "X-T5");
    r.make = "FUJIFILM";
    r.imageCount = imageCount;
    r.origin = "/photos/DSCF" + std::to_string(imageCount) + ".JPG";
    r.countSource = "Fujifilm 0x1438 ImageCount";
    return r;
}

const Case kCases[] = {
    {"a_body_at_one_count_keeps_its_first_row",
     [](HistoryStore& store) {
         bool added = false;
         ASSERT_EQ(store.record(reading("1001", 500), &added), "");
         EXPECT_TRUE(added);
         auto again = reading("1001", 500, "2026-02-01T10:00:00Z");
         again.ownerName = "later";
         ASSERT_EQ(store.record(again, &added), "");
         EXPECT_FALSE(added);
         // The same body over USB: another spelling of the maker and model, a padded serial.
         auto usb = reading("0001001", 500, "2026-03-01T10:00:00Z", "D850", Source::Camera);
         usb.make = "Nikon Corporation";
         ASSERT_EQ(store.record(usb, &added), "");
         EXPECT_FALSE(added);
         ASSERT_EQ(store.record(reading("1001", 501), &added), "");
         EXPECT_TRUE(added);
         const auto all = store.readings();
         ASSERT_EQ(all.size(), 2u);
         EXPECT_EQ(all[0].ownerName, "");
         EXPECT_EQ(all[0].recordedAt, "2026-01-01T10:00:00Z");
     }},
    {"bodies_by_maker_then_body_and_readings_by_date_undated_last",
     [](HistoryStore& store) {
         auto canon = reading("77", 10, "2025-05-01T00:00:00Z", "Canon EOS R5");
         canon.make = "Canon";
         auto noMake = reading("55", 1, "2025-01-01T00:00:00Z", "Mystery");
         noMake.make = "";
         for (const auto& r : {reading("2", 30, "2026-03-01T00:00:00Z"), reading("2", 10, ""), reading("2", 20, "2026-01-01T00:00:00Z"),
                               reading("1", 5, "2026-06-01T00:00:00Z"), canon, noMake})
             ASSERT_EQ(store.record(r), "");
         // No maker first, then CANON before NIKON; byte order ("1" < "2"), whatever the server's collation.
         EXPECT_EQ(counts(store.readings()), (std::vector<std::string>{"55:1", "77:10", "1:5", "2:20", "2:30", "2:10"}));
     }},
    {"found_by_serial_in_any_form_or_by_model_either_way",
     [](HistoryStore& store) {
         ASSERT_EQ(store.record(reading("0002567806", 9000, "2026-01-01T00:00:00Z", "D5300", Source::Camera)), "");
         ASSERT_EQ(store.record(reading("2567806", 9608, "2026-02-01T00:00:00Z", "NIKON D5300")), "");
         ASSERT_EQ(store.record(reading("9999", 1, "2026-02-01T00:00:00Z", "NIKON D850")), "");
         for (const char* name : {"2567806", "0002567806", "d5300", "NIKON D5300", "nikon d5300"})
             EXPECT_EQ(store.readingsOf(name).size(), 2u) << name;
         EXPECT_EQ(store.readingsOf("D85").size(), 0u);
         EXPECT_EQ(store.readingsOf("' OR '1'='1").size(), 0u);
     }},
    {"texts_come_back_as_they_went_in",
     [](HistoryStore& store) {
         auto r = reading("x'); DROP TABLE reading; --", 42);
         r.ownerName = "Åsa \xe5\x86\x99\xe7\x9c\x9f <b>\"owner\"</b>";
         r.artistName = std::string("tab\there\nnewline");
         r.copyright = "100%_\\";
         r.mechanicalShutterCount = 40;
         ASSERT_EQ(store.record(r), "");
         auto plain = reading("plain", 7);
         ASSERT_EQ(store.record(plain), "");
         const auto all = store.readingsOf("x'); DROP TABLE reading; --");
         ASSERT_EQ(all.size(), 1u);
         EXPECT_EQ(all[0].ownerName, r.ownerName);
         EXPECT_EQ(all[0].artistName, r.artistName);
         EXPECT_EQ(all[0].copyright, r.copyright);
         EXPECT_EQ(all[0].mechanicalShutterCount, std::optional<std::uint64_t>(40));
         EXPECT_EQ(store.readingsOf("plain").at(0).mechanicalShutterCount, std::nullopt);
     }},
    {"a_photo_at_its_image_count_and_date_is_one_reading_and_never_a_shutter_count",
     [](HistoryStore& store) {
         bool added = false;
         ASSERT_EQ(store.record(imageCounted(12345), &added), "");
         EXPECT_TRUE(added);
         // The same photo read again, from another path.
         auto again = imageCounted(12345);
         again.origin = "/card/DCIM/DSCF2345.JPG";
         ASSERT_EQ(store.record(again, &added), "");
         EXPECT_FALSE(added);
         // The counter wrapped, or firmware reset it: the same number on another day is another photo.
         ASSERT_EQ(store.record(imageCounted(12345, "2027-03-01T10:00:00Z"), &added), "");
         EXPECT_TRUE(added);
         // An undated photo is kept once too.
         ASSERT_EQ(store.record(imageCounted(7, ""), &added), "");
         EXPECT_TRUE(added);
         ASSERT_EQ(store.record(imageCounted(7, ""), &added), "");
         EXPECT_FALSE(added);
         // The body's own count over USB at the same number and date, after the photo
         // and before it: neither swallows the other.
         auto usb = reading("5AB01234", 12345, "2026-01-01T10:00:00Z", "X-T5", Source::Camera);
         usb.make = "FUJIFILM";
         ASSERT_EQ(store.record(usb, &added), "");
         EXPECT_TRUE(added);
         usb.shutterCount = 600;
         usb.recordedAt = "2026-02-01T10:00:00Z";
         ASSERT_EQ(store.record(usb, &added), "");
         EXPECT_TRUE(added);
         ASSERT_EQ(store.record(imageCounted(600, "2026-02-01T10:00:00Z"), &added), "");
         EXPECT_TRUE(added);
         // Another body's photo at the same number and date.
         ASSERT_EQ(store.record(imageCounted(12345, "2026-01-01T10:00:00Z", "5AB09999"), &added), "");
         EXPECT_TRUE(added);
         // At the counter's top: 15 bits.
         ASSERT_EQ(store.record(imageCounted(kMaxImageCount, "2026-06-01T10:00:00Z"), &added), "");
         EXPECT_TRUE(added);
         // Within a date the reading with no shutter count first, as a file and a server both sort it.
         EXPECT_EQ(counts(store.readingsOf("5AB01234")),
                   (std::vector<std::string>{"5AB01234:image 12345", "5AB01234:12345", "5AB01234:image 600", "5AB01234:600",
                                             "5AB01234:image 32767", "5AB01234:image 12345", "5AB01234:image 7"}));
         EXPECT_EQ(store.readings().size(), 8u);
         const auto photo = store.readingsOf("5AB01234").front();
         EXPECT_EQ(photo.imageCount, std::optional<std::uint64_t>(12345));
         EXPECT_FALSE(hasShutterCount(photo));
         EXPECT_EQ(photo.mechanicalShutterCount, std::nullopt);
         EXPECT_EQ(photo.countSource, "Fujifilm 0x1438 ImageCount");
         EXPECT_EQ(photo.origin, "/photos/DSCF12345.JPG");
         EXPECT_TRUE(hasShutterCount(store.readingsOf("5AB01234").at(1)));
     }},
    {"an_image_count_past_15_bits_is_refused",
     [](HistoryStore& store) {
         EXPECT_NE(store.record(imageCounted(kMaxImageCount + 1)), "");
         EXPECT_TRUE(store.readings().empty());
     }},
    {"a_summary_gets_each_body_in_time_order_as_the_dates_read",
     [](HistoryStore& store) {
         // Dates whose texts sort out of time order, dates of every form the readers
         // give, texts that are no dates by a hair (each engine must call them so
         // exactly as parseIsoTime does), and undated readings; over two bodies.
         const char* const dates[] = {
             "2020-05-01T23:00:00-05:00", "2020-05-02T01:00:00Z", "2020-05-02T03:59:59+02:00", "2020-06-02 01:00",
             "2020-06-02", "2020-06-02T00:00:00.999Z", "2020-06-02T00:00:00.", "2020-06-01T23:59:60",
             "2016-02-29T12:00:00", "2000-02-29", "0000-02-29T00:00:00Z", "9999-12-31T23:59:59-23:59",
             "1969-12-31T23:59:59Z", "2019-06-30T10:00+14:00", "2019-06-30T10:00Z",
             // No dates: a day past its month, no 29 February, hours, minutes, seconds
             // and offsets out of range, forms a database reads but parseIsoTime does not.
             "2019-02-29", "1900-02-29T00:00:00", "2019-04-31", "2019-13-01", "2019-00-10", "2019-01-00",
             "2019-01-01T24:00:00", "2019-01-01T10:60", "2019-01-01T10:00:61", "2019-01-01T10:00:00+24:00",
             "2019-01-01T10:00:00+05:60", "2019-01-01T10:00:00+5", "2019-01-01T10:00:00+0500", "2019-01-01Z",
             "2019-01-01T10", "2019-1-01", " 2019-01-01", "2019-01-01 ", "2019-01-01T10:00:00z", "now",
             "2459000.5", "2019:01:01 10:00:00", "2019-01-01T10:00:00.5+01:00x"};
         std::uint64_t count = 100;
         for (const char* date : dates) {
             ASSERT_EQ(store.record(reading("31", count, date)), "") << date;
             ASSERT_EQ(store.record(reading("32", 5000 - count, date, "NIKON D500")), "") << date;
             count += 7;
         }
         for (const char* undated : {"", ""}) {
             ASSERT_EQ(store.record(reading("31", count, undated)), "");
             ASSERT_EQ(store.record(reading("32", count, undated, "NIKON D500")), "");
             count += 7;
         }
         // What each engine must hand over, from the store's order and parseIsoTime.
         const auto inTime = [](std::vector<Reading> all) {
             std::vector<Reading> out;
             for (auto from = all.begin(); from != all.end();) {
                 const auto key = bodyKey(from->make, from->model, from->serial);
                 auto to = std::find_if(from, all.end(), [&](const Reading& r) { return bodyKey(r.make, r.model, r.serial) != key; });
                 const auto rank = [](const Reading& r) { return parseIsoTime(r.recordedAt) ? 1 : r.recordedAt.empty() ? 2 : 0; };
                 std::stable_sort(from, to, [&](const Reading& a, const Reading& b) {
                     if (rank(a) != rank(b)) return rank(a) < rank(b);
                     // The dated by instant, those of one instant as the store orders them.
                     return rank(a) == 1 && *parseIsoTime(a.recordedAt) < *parseIsoTime(b.recordedAt);
                 });
                 out.insert(out.end(), from, to);
                 from = to;
             }
             return out;
         };
         const auto handed = [&](std::string_view name) {
             std::vector<Reading> out;
             store.eachReadingInTime(name, [&](Reading&& r) { out.push_back(std::move(r)); });
             return out;
         };
         const auto all = handed({});
         ASSERT_EQ(all.size(), store.readings().size());
         EXPECT_EQ(counts(all), counts(inTime(store.readings())));
         EXPECT_EQ(counts(handed("31")), counts(inTime(store.readingsOf("31"))));
         EXPECT_EQ(counts(handed("NIKON D500")), counts(inTime(store.readingsOf("NIKON D500"))));
         // Only what a summary shows comes over.
         EXPECT_EQ(all.front().readAt, "2026-12-15T12:00:00Z");
         EXPECT_EQ(all.front().origin.empty(), false);
     }},
    {"a_count_past_signed_64_bits_is_refused",
     [](HistoryStore& store) {
         EXPECT_NE(store.record(reading("1", std::numeric_limits<std::uint64_t>::max())), "");
         auto r = reading("1", 3);
         r.mechanicalShutterCount = std::uint64_t{1} << 63;
         EXPECT_NE(store.record(r), "");
         EXPECT_TRUE(store.readings().empty());
     }},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
void PrintTo(Engine engine, std::ostream* os) { *os << (engine == Engine::Sqlite ? "sqlite" : "postgresql"); }

class StoreTable : public ::testing::TestWithParam<std::tuple<Engine, Case>> {};

TEST_P(StoreTable, Rule) {
    const auto& [engine, c] = GetParam();
    test::TempFolder folder;
    Place place;
    if (engine == Engine::Sqlite) {
        place.path = folder.path() / "history.sqlite";
    } else {
        const auto* server = test::TestServer::get();
        if (!server) GTEST_SKIP() << "no test server (run through ctest, which starts one)";
        place.server = server->freshDatabase();
    }
    auto opened = openHistory(place, false);
    ASSERT_TRUE(opened.store) << (opened.messages.empty() ? "" : opened.messages.front());
    c.check(*opened.store);
    // What was kept reads the same through a reader's own open.
    const auto written = opened.store->readings();
    opened.store.reset();
    auto reader = openHistory(place, true);
    ASSERT_TRUE(reader.store);
    EXPECT_EQ(counts(reader.store->readings()), counts(written));
}

INSTANTIATE_TEST_SUITE_P(Engines, StoreTable, ::testing::Combine(::testing::Values(Engine::Sqlite, Engine::Postgresql), ::testing::ValuesIn(kCases)),
                         [](const auto& param) {
                             return std::string(std::get<0>(param.param) == Engine::Sqlite ? "sqlite_" : "postgresql_") +
                                    std::get<1>(param.param).name;
                         });

}  // namespace
}  // namespace frametick::history
