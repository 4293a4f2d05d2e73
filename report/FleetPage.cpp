#include "FleetPage.h"

#include <cmath>

#include "Fleet.h"
#include "HtmlText.h"
#include "ReportFile.h"
#include "ReportPage.h"
#include "history/IsoTime.h"

namespace frametick::app {
namespace {

// The readings each body's section lists (its chart shows every one up to kChartReadings).
constexpr std::size_t kSectionRows = 5;
static_assert(kSectionRows <= kListedReadings);

constexpr std::string_view kStyle = R"(
@page { size: A4; margin: 14mm; }
* { box-sizing: border-box; }
body { font-family: "DejaVu Sans", "Liberation Sans", Arial, sans-serif; color: #1d232b; margin: 0 auto;
       max-width: 182mm; font-size: 10.5pt; line-height: 1.35; }
h1 { font-size: 16pt; margin: 0 0 2mm; }
h2 { font-size: 12pt; margin: 6mm 0 1.5mm; border-bottom: 1px solid #c9ced6; overflow-wrap: anywhere; }
table { border-collapse: collapse; width: 100%; }
th, td { text-align: left; padding: 0.6mm 2mm; vertical-align: top; overflow-wrap: anywhere; border-bottom: 1px solid #e3e6ea; }
th { font-weight: normal; color: #505966; }
.num { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; overflow-wrap: normal; }
.date { white-space: nowrap; overflow-wrap: normal; }
.reached { color: #a3161a; font-weight: bold; }
.note { color: #505966; font-size: 9pt; }
a { color: #1f4f8f; }
svg { width: 100%; height: auto; display: block; max-height: 60mm; }
svg text { font-size: 11px; fill: #505966; }
section { break-inside: avoid; }
footer { margin-top: 4mm; font-size: 8.5pt; color: #6b7380; }
@media print { body { font-size: 9pt; } a { color: inherit; text-decoration: none; } }
)";

std::string titleOf(const BodyHistory& body) {
    const std::string product = body.productName();
    return (product.empty() ? std::string("Unnamed body") : product) +
           (body.serial.empty() ? std::string(", no serial number") : ", serial " + body.serial);
}

// A body known by its photos' image counter alone has neither.
constexpr std::string_view kNoneForImageCount = "none (an image count)";

std::string wearText(const BodyHistory& body) {
    if (!history::hasShutterCount(body.latest())) return std::string(kNoneForImageCount);
    if (!body.wear.rated || !body.wear.tenthsOfPercent) return "unknown";
    return wear::percentText(*body.wear.tenthsOfPercent) + "% of " + wear::groupedThousands(body.wear.rated->actuations);
}

std::string paceText(const BodyHistory& body) {
    const auto& p = body.projection;
    if (!history::hasShutterCount(body.latest())) return std::string(kNoneForImageCount);
    if (!p.shotsPerMonth) return "no pace yet";
    return countText(static_cast<std::uint64_t>(std::llround(*p.shotsPerMonth))) + " a month";
}

// The projected end, and whether it is reached already.
std::string endText(const BodyHistory& body) {
    const auto& p = body.projection;
    if (p.ratedLifeReached) return p.ratedLifeAt ? "reached " + history::isoDate(*p.ratedLifeAt) : "reached";
    return p.ratedLifeAt ? history::isoDate(*p.ratedLifeAt) : "not known";
}

}  // namespace

std::string fleetPage(std::vector<BodyHistory> bodies, const std::string& madeAt) {
    sortFleet(bodies, FleetOrder::Wear);
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>Shutter counts: " +
        std::to_string(bodies.size()) + (bodies.size() == 1 ? " body" : " bodies") + "</title>\n<style>" +
        std::string(kStyle) + "</style>\n</head>\n<body>\n";
    html += "<h1>Shutter counts of " + std::to_string(bodies.size()) + (bodies.size() == 1 ? " body" : " bodies") + "</h1>\n";
    html += "<p class=\"note\">The most worn first. Each body's readings and chart follow the table.</p>\n";
    html += "<table id=\"fleet\"><tr><th>Body</th><th class=\"num\">Latest count</th><th>Read</th>"
            "<th class=\"num\">Wear</th><th class=\"num\">Pace</th><th class=\"date\">Rated life</th></tr>\n";
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        const auto& body = bodies[i];
        const auto& latest = body.latest();
        const std::string id = "body-" + std::to_string(i + 1);
        html += "<tr data-body=\"" + id + "\"><td><a href=\"#" + id + "\">" + htmlText(titleOf(body)) + "</a></td><td class=\"num\">" +
                htmlText(readingCountText(latest)) + "</td><td class=\"date\">" + htmlText(dateText(latest.recordedAt)) + "</td><td class=\"num\">" +
                htmlText(wearText(body)) + "</td><td class=\"num\">" + htmlText(paceText(body)) + "</td><td class=\"date" +
                (body.projection.ratedLifeReached ? " reached" : "") + "\"" + ">" + htmlText(endText(body)) + "</td></tr>\n";
    }
    html += "</table>\n";
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        const auto& body = bodies[i];
        html += "<section id=\"body-" + std::to_string(i + 1) + "\">\n<h2>" + htmlText(titleOf(body)) + "</h2>\n";
        std::string summary = plainSummary(body);
        while (!summary.empty() && summary.back() == '\n') summary.pop_back();
        html += "<p>" + htmlText(summary) + "</p>\n" + countChart(body) + "\n";
        html += "<table><tr><th>Date</th><th class=\"num\">Count</th><th>From</th></tr>\n";
        const std::size_t skipped = body.readings.size() > kSectionRows ? body.readings.size() - kSectionRows : 0;
        for (std::size_t r = skipped; r < body.readings.size(); ++r) {
            const auto& reading = body.readings[r];
            html += "<tr><td>" + htmlText(reading.recordedAt.empty() ? "no date" : reading.recordedAt) + "</td><td class=\"num\">" +
                    htmlText(readingCountText(reading)) + "</td><td>" + htmlText(reading.origin) + "</td></tr>\n";
        }
        html += "</table>\n";
        if (const auto note = earlierReadingsNote(body, body.readings.size() - skipped); !note.empty())
            html += "<p class=\"note\">" + htmlText(note) + "</p>\n";
        html += "<p class=\"note\"><a href=\"#fleet\">Back to the table</a></p>\n</section>\n";
    }
    html += "<footer>Made by Frametick on " + htmlText(madeAt) + ". The counts are what the cameras or their photos report.</footer>\n"
            "</body>\n</html>\n";
    return html;
}

std::string writeFleetReport(const std::filesystem::path& path, std::vector<BodyHistory> bodies, const std::string& madeAt) {
    return writeReportFile(path, fleetPage(std::move(bodies), madeAt));
}

}  // namespace frametick::app
