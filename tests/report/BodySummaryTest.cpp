// The fleet list's summaries, made as the readings stream by, against the summaries
// made from every reading held at once: the same lines and the same JSON, for bodies
// of many readings, undated ones, a count that went down, mechanical counts, dates
// whose offsets put their texts out of time order, dates that are no dates, a body
// named otherwise by its first reading in time than by its first as the store orders
// them, and bodies that crossed their rating.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <unistd.h>

#include "history/HistoryStore.h"
#include "history/IsoTime.h"
#include "report/BodyHistory.h"
#include "report/BodyReport.h"
#include "report/FleetPage.h"
#include "report/PhotoReport.h"
#include "report/ReportPage.h"

namespace frametick::app {
namespace {

namespace fs = std::filesystem;

history::Reading reading(const char* make, const char* model, const char* serial, std::uint64_t count,
                         std::string recordedAt) {
    history::Reading r;
    r.make = make;
    r.model = model;
    r.serial = serial;
    r.shutterCount = count;
    r.recordedAt = std::move(recordedAt);
    r.readAt = "2026-12-15T14:30:00Z";
    r.origin = "usb";
    return r;
}

// A reading every two days from 2019 on.
std::string day(int n) { return history::isoTime(*history::parseIsoTime("2019-01-01T10:00:00Z") + n * 2 * 86'400); }

TEST(BodySummary, StreamedSummaryIsTheWholeOne) {
    const fs::path file = fs::temp_directory_path() / ("frametick-summary-" + std::to_string(::getpid()) + ".sqlite");
    fs::remove(file);
    {
        auto opened = history::HistoryStore::open(file);
        ASSERT_TRUE(opened.store);
        auto& store = *opened.store;
        // Many readings of one body at a steady pace, past its rating (150,000), with a
        // repair (the count goes down) half way and undated readings among them.
        for (int n = 0; n < 3000; ++n) {
            const std::uint64_t count = n < 1500 ? 1000 + 120u * n : 201u + 110u * (n - 1500);
            auto r = reading("NIKON CORPORATION", "NIKON D750", "3001234", count, n % 97 == 5 ? "" : day(n));
            r.ownerName = "Owner " + std::to_string(n);  // the page's fields are the latest reading's
            ASSERT_EQ(store.record(r), "");
        }
        // Offsets that make the text order differ from the time order, on one day.
        ASSERT_EQ(store.record(reading("Canon", "Canon EOS 5D Mark IV", "0123", 5000, "2020-05-01T23:00:00-05:00")), "");
        ASSERT_EQ(store.record(reading("Canon", "Canon EOS 5D Mark IV", "0123", 4000, "2020-05-02T01:00:00Z")), "");
        ASSERT_EQ(store.record(reading("Canon", "Canon EOS 5D Mark IV", "0123", 9000, "2020-06-02 01:00")), "");
        auto controls = reading("Canon", "Canon EOS 5D Mark IV", "0123", 9500, "2020-06-02");
        controls.origin = "/photos/\x7f\xc2\x9b[2J\"quoted\"\\.CR2";  // escaped inside each piece of the JSON
        ASSERT_EQ(store.record(controls), "");
        // Mechanical counts apart from the total.
        auto mechanical = reading("SONY", "ILCE-7M3", "44", 20'000, "2021-01-01T00:00:00Z");
        mechanical.mechanicalShutterCount = 15'000;
        ASSERT_EQ(store.record(mechanical), "");
        mechanical = reading("SONY", "ILCE-7M3", "44", 90'000, "2022-01-01T00:00:00Z");
        mechanical.mechanicalShutterCount = 60'000;
        ASSERT_EQ(store.record(mechanical), "");
        // Undated only, and a single reading.
        ASSERT_EQ(store.record(reading("FUJIFILM", "X-T3", "9", 300, "")), "");
        ASSERT_EQ(store.record(reading("FUJIFILM", "X-T3", "9", 200, "")), "");
        ASSERT_EQ(store.record(reading("OLYMPUS", "E-M1", "7", 12, "2018-03-03T03:03:03Z")), "");
        // More undated readings than a page lists, after a dated one.
        for (std::uint64_t count = 100; count < 100 + kListedReadings + 2; ++count)
            ASSERT_EQ(store.record(reading("OLYMPUS", "E-M1", "7", count, "")), "");
        // Dates that are no dates among dated ones, and the body named by another
        // spelling in its first reading by the store's order (a date as text that
        // sorts first) than in its first in time; its rating crossed in time order
        // though not in the order of the texts.
        for (const auto& [make, count, date] : std::initializer_list<std::tuple<const char*, std::uint64_t, const char*>>{
                 {"NIKON CORPORATION", 190'000, "2021-03-01T00:00:00+09:00"}, {"Nikon", 189'000, "2021-02-28T20:00:00Z"},
                 {"NIKON CORPORATION", 201'000, "2021-04-01T00:00:00Z"}, {"Nikon", 200'500, "2021-13-01"},
                 {"Nikon Corporation", 10, "2019-02-29"}, {"NIKON CORPORATION", 202'000, "2021-05-01"},
                 {"Nikon", 201'500, "2021-05-01T01:00:00+05:00"}, {"NIKON", 90, ""}, {"Nikon", 80, "garbage"},
                 {"Nikon", 20, "2019-01-01T20:00:00+12:00"}, {"Nikon Corp.", 30, "2019-01-01T10:00:00Z"}})
            ASSERT_EQ(store.record(reading(make, "NIKON D850", "6006", count, date)), "");

        // Photos' image counts (no shutter count): a body known by them alone, dated and
        // not; and one whose newest readings are image counts, at the date of a shutter
        // count too, which still sums the body up by its shutter counts.
        const auto imageCounted = [](const char* serial, std::uint64_t count, const char* date) {
            auto r = reading("FUJIFILM", "X-T5", serial, 0, date);
            r.imageCount = count;
            r.origin = "/photos/DSCF0001.JPG";
            return r;
        };
        for (const auto& [count, date] : std::initializer_list<std::pair<std::uint64_t, const char*>>{
                 {7, "2024-01-01T10:00:00Z"}, {32'767, "2024-02-01T10:00:00Z"}, {3, "2024-03-01T10:00:00Z"}, {9, ""}})
            ASSERT_EQ(store.record(imageCounted("5AB1", count, date)), "");
        ASSERT_EQ(store.record(reading("FUJIFILM", "X-T5", "5AB2", 12'000, "2024-01-01T10:00:00Z")), "");
        ASSERT_EQ(store.record(reading("FUJIFILM", "X-T5", "5AB2", 15'000, "2024-03-01T10:00:00Z")), "");
        for (const auto& [count, date] : std::initializer_list<std::pair<std::uint64_t, const char*>>{
                 {400, "2024-03-01T10:00:00Z"}, {500, "2024-06-01T10:00:00Z"}, {600, ""}})
            ASSERT_EQ(store.record(imageCounted("5AB2", count, date)), "");

        const auto whole = groupBodies(store.readings());
        const auto of = [](const std::vector<BodyHistory>& bodies, std::string_view serial) -> const BodyHistory& {
            const auto found = std::find_if(bodies.begin(), bodies.end(), [&](const BodyHistory& b) { return b.serial == serial; });
            if (found == bodies.end()) throw std::runtime_error("no body " + std::string(serial));
            return *found;
        };
        const auto streamed = bodySummaries(store);
        ASSERT_EQ(streamed.size(), whole.size());
        ASSERT_EQ(whole.size(), 8u);
        for (std::size_t i = 0; i < whole.size(); ++i) {
            SCOPED_TRACE(whole[i].serial);
            EXPECT_EQ(plainSummary(streamed[i]), plainSummary(whole[i]));
            EXPECT_EQ(bodyJson(streamed[i], false).dump(), bodyJson(whole[i], false).dump());
            EXPECT_EQ(paceAndEnd(streamed[i]), paceAndEnd(whole[i]));
            ASSERT_EQ(streamed[i].readings.size(), 1u);  // only the latest is kept
        }
        // The pages: of the bodies as bodiesForPages keeps them (a few readings each,
        // from a second pass), the same bytes as of the bodies held whole, the chart
        // showing the latest kChartReadings where there are more, and saying so.
        const auto paged = bodiesForPages(store, {});
        ASSERT_EQ(paged.size(), whole.size());
        for (std::size_t i = 0; i < whole.size(); ++i) {
            SCOPED_TRACE(whole[i].serial);
            EXPECT_EQ(reportPage(paged[i], serialsOfModel(paged[i], paged), "now"),
                      reportPage(whole[i], serialsOfModel(whole[i], whole), "now"));
            EXPECT_LE(paged[i].readings.size(), kListedReadings + 1);
        }
        EXPECT_EQ(fleetPage(paged, "now"), fleetPage(whole, "now"));
        EXPECT_EQ(of(paged, "3001234").chart.size(), kChartReadings);
        EXPECT_NE(reportPage(of(paged, "3001234"), {}, "now").find("the chart showing the latest 500 of the 2,969 with a date."),
                  std::string::npos);
        const auto olympus = bodiesForPages(store, "E-M1");
        ASSERT_EQ(olympus.size(), 1u);
        EXPECT_EQ(reportPage(olympus[0], {}, "now"), reportPage(of(whole, "7"), {}, "now"));

        // A body named (by serial, by model), as --history SERIAL sums it up before
        // streaming its readings.
        for (const char* name : {"3001234", "NIKON D750", "0123", "X-T3", "6006", "5AB1", "5AB2"}) {
            SCOPED_TRACE(name);
            const auto named = groupBodies(store.readingsOf(name));
            const auto summed = bodySummaries(store, name);
            ASSERT_EQ(named.size(), 1u);
            ASSERT_EQ(summed.size(), 1u);
            EXPECT_EQ(plainSummary(summed[0]), plainSummary(named[0]));
            EXPECT_EQ(bodyJson(summed[0], false).dump(), bodyJson(named[0], false).dump());
            // --history NAME --json: the readings written as they stream, the same line.
            nlohmann::ordered_json held;
            held["history"] = store.where();
            held["bodies"] = nlohmann::ordered_json::array({bodyJson(named[0], true)});
            std::ostringstream streamedJson;
            writeBodiesJson(streamedJson, store.where(), summed,
                            [&](const std::function<void(history::Reading&&)>& visit) { store.eachReadingOf(name, visit); });
            EXPECT_EQ(streamedJson.str(), jsonLine(held));
        }
        // The cases are there: the Nikon's repair and rating, the Canon's order.
        EXPECT_EQ(of(whole, "3001234").readingsCount, 3000u);
        EXPECT_TRUE(of(whole, "3001234").projection.countWentDown);
        EXPECT_TRUE(of(whole, "3001234").projection.ratedLifeReached);
        EXPECT_TRUE(of(whole, "0123").projection.countWentDown);
        EXPECT_EQ(of(whole, "6006").make, "Nikon Corp.");  // the maker "NIKON" sorts first
        EXPECT_EQ(of(whole, "6006").latest().shutterCount, 201'500u);
        EXPECT_TRUE(of(whole, "6006").projection.ratedLifeAt);
        // The image counts: the one body summed up by its latest dated one, with no pace;
        // the other by its latest shutter count, its pace from the shutter counts alone.
        EXPECT_EQ(of(whole, "5AB1").latest().imageCount, std::optional<std::uint64_t>(3));
        EXPECT_FALSE(of(whole, "5AB1").projection.shotsPerMonth);
        EXPECT_TRUE(of(whole, "5AB1").chart.empty());
        EXPECT_EQ(of(whole, "5AB2").latest().shutterCount, 15'000u);
        EXPECT_FALSE(of(whole, "5AB2").latest().imageCount);
        EXPECT_TRUE(of(whole, "5AB2").projection.shotsPerMonth);
        EXPECT_EQ(of(whole, "5AB2").datedCount, 2u);
    }
    fs::remove(file);
}

}  // namespace
}  // namespace frametick::app
