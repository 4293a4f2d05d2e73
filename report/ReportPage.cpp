#include "ReportPage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "HtmlText.h"
#include "camera/FieldTable.h"
#include "history/IsoTime.h"

namespace frametick::app {
namespace {

constexpr std::string_view kVersion = "1.0.0.2";
// A camera reading's origin as the history records it.
constexpr std::string_view kVirtualCamera = "virtual camera";
constexpr std::string_view kUsb = "usb";
// The serial numbers listed; a rental house may have many bodies of one model.
constexpr std::size_t kMostSerialsListed = 8;

// The chart's frame, in SVG user units; it scales to the page's width.
constexpr double kChartWidth = 640, kChartHeight = 260;
constexpr double kLeft = 70, kRight = 20, kTop = 16, kBottom = 34;
constexpr double kHeadroom = 1.08;  // above the highest value drawn
// Where the projected date lies further ahead than this many spans of the readings,
// the chart stops there and says so, rather than squeezing the readings to a dot.
constexpr double kMostSpansAhead = 4.0;

// Kept short so that the page prints on one A4 sheet.
constexpr std::string_view kStyle = R"(
@page { size: A4; margin: 14mm; }
* { box-sizing: border-box; }
body { font-family: "DejaVu Sans", "Liberation Sans", Arial, sans-serif; color: #1d232b; margin: 0 auto;
       max-width: 182mm; font-size: 10.5pt; line-height: 1.35; }
h1 { font-size: 16pt; margin: 0 0 2mm; overflow-wrap: anywhere; }
p, li { overflow-wrap: anywhere; }
h2 { font-size: 11.5pt; margin: 5mm 0 1.5mm; border-bottom: 1px solid #c9ced6; }
table { border-collapse: collapse; width: 100%; }
th, td { text-align: left; padding: 0.6mm 2mm; vertical-align: top; overflow-wrap: anywhere; }
.fields th { width: 38mm; font-weight: normal; color: #505966; }
.readings td, .readings th { border-bottom: 1px solid #e3e6ea; font-size: 9pt; }
.num { text-align: right; font-variant-numeric: tabular-nums; }
.num, #shutter_count { white-space: nowrap; overflow-wrap: normal; }
.wear { font-size: 12pt; margin: 1mm 0; }
.other { color: #a3161a; font-weight: bold; }
.note { color: #505966; font-size: 9pt; }
svg { width: 100%; height: auto; display: block; }
svg text { font-size: 11px; fill: #505966; }
footer { margin-top: 4mm; font-size: 8.5pt; color: #6b7380; }
@media print {
  body { font-size: 9pt; line-height: 1.25; }
  h1 { font-size: 14pt; }
  h2 { margin-top: 3mm; }
  svg { max-height: 64mm; }
  th, td { padding: 0.3mm 2mm; }
  .readings td, .readings th { font-size: 8pt; }
  #serials { columns: 2; margin: 0; font-size: 8.5pt; }
  p { margin: 1.5mm 0; }
}
)";

std::string number(double value) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.1f", value);
    return text.data();
}

std::string countWithMechanical(const history::Reading& r) {
    std::string text = readingCountText(r);
    if (r.mechanicalShutterCount) text += " (mechanical shutter " + countText(*r.mechanicalShutterCount) + ")";
    return text;
}

// Where a body's readings are a photo's image counter only: no wear, no pace.
constexpr std::string_view kImageCountOnly =
    "This body's readings give its image counter only, not its shutter count: no wear is reckoned from it. The "
    "counter counts photos in 15 bits, so it wraps at 32,768, and some firmware updates reset it; the body tells its "
    "own shutter count over USB.";

std::string fileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// Where the count came from and when, in one sentence.
std::string cameraName(const std::string& origin) {
    if (origin == kVirtualCamera) return "the virtual camera";
    if (origin.empty() || origin == kUsb) return "the camera over USB";
    return "the camera at " + origin;
}

std::string countOrigin(const history::Reading& r) {
    if (r.source == history::Source::Camera)
        return "Read from " + cameraName(r.origin) + " on " + (r.recordedAt.empty() ? r.readAt : r.recordedAt) + ".";
    std::string text = "Read from the photo " + fileName(r.origin);
    if (!r.countSource.empty()) text += " (" + r.countSource + ")";
    text += r.recordedAt.empty() ? ", which gives no date taken" : ", taken " + r.recordedAt;
    return text + ".";
}

}  // namespace

std::string earlierReadingsNote(const BodyHistory& body, std::size_t listed) {
    if (body.readingsCount <= listed) return {};
    const std::size_t earlier = body.readingsCount - listed;
    std::string note = "And " + std::to_string(earlier) + " earlier readings, ";
    if (body.datedCount <= body.chart.size()) return note + "all on the chart.";
    return note + "the chart showing the latest " + countText(body.chart.size()) + " of the " + countText(body.datedCount) +
           " with a date.";
}

std::string countChart(const BodyHistory& body) {
    const auto& points = body.chart;
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + number(kChartWidth) + " " +
                      number(kChartHeight) + "\" role=\"img\" aria-label=\"The shutter count over time\">";
    if (points.empty()) return svg + "<text x=\"20\" y=\"40\">No reading with a date to draw.</text></svg>";

    const auto& p = body.projection;
    const std::uint64_t ratedValue = body.wear.rated ? body.wear.rated->actuations : 0;
    const bool hasRating = body.wear.rated != nullptr;
    std::int64_t minAt = points.front().at, maxAt = points.front().at;
    std::uint64_t maxCount = 0;
    for (const auto& point : points) {
        minAt = std::min(minAt, point.at);
        maxAt = std::max(maxAt, point.at);
        maxCount = std::max(maxCount, point.count);
    }
    const std::int64_t span = std::max<std::int64_t>(maxAt - minAt, 86'400);
    bool projectionCut = false;
    std::int64_t endAt = maxAt;
    if (p.ratedLifeAt && !p.ratedLifeReached) {
        const auto farthest = maxAt + static_cast<std::int64_t>(kMostSpansAhead * static_cast<double>(span));
        endAt = std::min(*p.ratedLifeAt, farthest);
        projectionCut = *p.ratedLifeAt > farthest;
    }
    if (endAt == minAt) {  // one date: a day either side
        minAt -= 86'400;
        endAt += 86'400;
    }
    const double top = static_cast<double>(std::max<std::uint64_t>({maxCount, ratedValue, 1})) * kHeadroom;
    const double plotWidth = kChartWidth - kLeft - kRight, plotHeight = kChartHeight - kTop - kBottom;
    const auto x = [&](std::int64_t at) {
        return kLeft + plotWidth * static_cast<double>(at - minAt) / static_cast<double>(endAt - minAt);
    };
    const auto y = [&](double count) { return kTop + plotHeight * (1.0 - count / top); };

    // Axes, with the first and last dates and the counts at the bottom and the top.
    svg += "<g stroke=\"#9aa3ae\" stroke-width=\"1\"><line x1=\"" + number(kLeft) + "\" y1=\"" + number(kTop) + "\" x2=\"" +
           number(kLeft) + "\" y2=\"" + number(kTop + plotHeight) + "\"/><line x1=\"" + number(kLeft) + "\" y1=\"" +
           number(kTop + plotHeight) + "\" x2=\"" + number(kLeft + plotWidth) + "\" y2=\"" + number(kTop + plotHeight) +
           "\"/></g>";
    svg += "<text x=\"" + number(kLeft - 6) + "\" y=\"" + number(kTop + plotHeight) + "\" text-anchor=\"end\">0</text>";
    svg += "<text x=\"" + number(kLeft - 6) + "\" y=\"" + number(y(static_cast<double>(maxCount)) + 4) +
           "\" text-anchor=\"end\">" + countText(maxCount) + "</text>";
    svg += "<text x=\"" + number(kLeft) + "\" y=\"" + number(kChartHeight - 12) + "\">" + history::isoDate(minAt) + "</text>";
    svg += "<text x=\"" + number(kLeft + plotWidth) + "\" y=\"" + number(kChartHeight - 12) + "\" text-anchor=\"end\">" +
           history::isoDate(endAt) + "</text>";

    if (hasRating) {
        const double ratedY = y(static_cast<double>(ratedValue));
        svg += "<g class=\"rated-life\"><line x1=\"" + number(kLeft) + "\" y1=\"" + number(ratedY) +
               "\" x2=\"" + number(kLeft + plotWidth) + "\" y2=\"" + number(ratedY) +
               "\" stroke=\"#a3161a\" stroke-dasharray=\"6 4\"/><text x=\"" + number(kLeft + 4) + "\" y=\"" +
               number(ratedY - 5) + "\">rated life " + countText(ratedValue) + "</text></g>";
    }
    if (p.ratedLifeAt && !p.ratedLifeReached && p.last && hasRating) {
        // The line from the latest reading to the rated life at the measured pace.
        const double endCount = projectionCut && p.shotsPerMonth
                                    ? static_cast<double>(p.last->count) +
                                          *p.shotsPerMonth * static_cast<double>(endAt - p.last->at) / history::kSecondsPerMonth
                                    : static_cast<double>(ratedValue);
        svg += "<line class=\"projection\" x1=\"" + number(x(p.last->at)) + "\" y1=\"" +
               number(y(static_cast<double>(p.last->count))) + "\" x2=\"" + number(x(endAt)) + "\" y2=\"" +
               number(y(endCount)) + "\" stroke=\"#3d6fb4\" stroke-dasharray=\"3 3\"/>";
    }
    std::string line;
    for (const auto& point : points) line += number(x(point.at)) + "," + number(y(static_cast<double>(point.count))) + " ";
    svg += "<polyline points=\"" + line + "\" fill=\"none\" stroke=\"#1d232b\" stroke-width=\"1.5\"/>";
    for (const auto& point : points)
        svg += "<circle class=\"reading\" cx=\"" + number(x(point.at)) + "\" cy=\"" +
               number(y(static_cast<double>(point.count))) + "\" r=\"3.5\" fill=\"#1d232b\" data-count=\"" +
               std::to_string(point.count) + "\" data-date=\"" + htmlText(point.date) + "\"><title>" +
               countText(point.count) + " on " + htmlText(point.date) + "</title></circle>";
    if (projectionCut)
        svg += "<text x=\"" + number(kLeft + plotWidth) + "\" y=\"" + number(kTop + 12) + "\" text-anchor=\"end\">" +
               "projection continues to " + history::isoDate(*p.ratedLifeAt) + "</text>";
    return svg + "</svg>";
}

std::string reportPage(const BodyHistory& body, const std::vector<SerialSeen>& serials, const std::string& madeAt) {
    const auto& latest = body.latest();
    const std::string product = body.productName();
    const std::string title = (product.empty() ? std::string("Unnamed body") : product) +
                              (body.serial.empty() ? std::string(", no serial number") : ", serial " + body.serial);
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>Shutter count: " +
        htmlText(title) + "</title>\n<style>" + std::string(kStyle) + "</style>\n</head>\n<body>\n";
    html += "<h1>" + htmlText(title) + "</h1>\n";

    // The seven fields, labelled as the window labels them.
    const std::array<std::string, kFieldCount> values{product, latest.serial, latest.firmwareVersion,
                                                      countWithMechanical(latest), latest.ownerName, latest.artistName,
                                                      latest.copyright};
    html += "<table class=\"fields\">\n";
    for (std::size_t i = 0; i < kFieldLabels.size(); ++i) {
        std::string label(kFieldLabels[i].label);
        label.erase(label.find_last_not_of(" :") + 1);
        html += "<tr><th>" + htmlText(label) + "</th><td id=\"" + std::string(kFieldLabels[i].jsonKey) + "\">" +
                htmlText(values[i]) + "</td></tr>\n";
    }
    html += "</table>\n<p id=\"count-origin\">" + htmlText(countOrigin(latest)) + "</p>\n";

    html += "<h2>Wear</h2>\n";
    if (!history::hasShutterCount(latest)) {
        html += "<p class=\"wear\" id=\"wear\">" + htmlText(kImageCountOnly) + "</p>\n";
    } else if (body.wear.rated && body.wear.tenthsOfPercent) {
        const auto& rated = *body.wear.rated;
        html += "<p class=\"wear\" id=\"wear\"><strong>" + wear::percentText(*body.wear.tenthsOfPercent) +
                "%</strong> of " + wear::groupedThousands(rated.actuations) + " rated actuations</p>\n";
        html += "<p class=\"note\">Rating's source (" + htmlText(rated.sourceKind) + "): ";
        if (rated.sourceUrl.starts_with("https://"))
            html += "<a href=\"" + htmlText(rated.sourceUrl) + "\">" + htmlText(rated.sourceUrl) + "</a>";
        else
            html += htmlText(rated.sourceUrl);
        html += ". A rating is an average before probable failure, not a promise.</p>\n";
    } else {
        html += "<p class=\"wear\" id=\"wear\">No rated shutter life is known for this body.</p>\n";
    }
    const auto& p = body.projection;
    std::string pace;
    if (!history::hasShutterCount(latest))
        pace = "An image count gives no pace.";
    else if (p.shotsPerMonth)
        pace = "About " + countText(static_cast<std::uint64_t>(std::llround(*p.shotsPerMonth))) + " shots a month from " +
               history::isoDate(p.first->at) + " to " + history::isoDate(p.last->at) + ".";
    else
        pace = "The readings span less than a week: no pace yet.";
    if (p.countWentDown) pace += " The count went down on " + history::isoDate(p.countWentDown->at) + ": the pace is measured since then.";
    if (p.ratedLifeReached)
        pace += p.ratedLifeAt ? " The rated life was reached about " + history::isoDate(*p.ratedLifeAt) + "." : " The rated life is reached.";
    else if (p.ratedLifeAt)
        pace += " At this pace the rated life is reached about " + history::isoDate(*p.ratedLifeAt) + ".";
    html += "<p id=\"pace\">" + htmlText(pace) + "</p>\n";

    html += "<h2>The count over time</h2>\n" + countChart(body) + "\n";

    html += "<h2>Readings</h2>\n<table class=\"readings\"><tr><th>Date</th><th class=\"num\">Count</th><th>From</th><th>Serial</th></tr>\n";
    const std::size_t skipped = body.readings.size() > kReportTableRows ? body.readings.size() - kReportTableRows : 0;
    const std::size_t rows = body.readings.size() - skipped;
    for (std::size_t i = skipped; i < body.readings.size(); ++i) {
        const auto& r = body.readings[i];
        const std::string from = r.source == history::Source::Camera ? cameraName(r.origin) : fileName(r.origin);
        html += "<tr><td>" + htmlText(r.recordedAt.empty() ? "no date" : r.recordedAt) + "</td><td class=\"num\">" +
                htmlText(countWithMechanical(r)) + "</td><td>" + htmlText(from) + "</td><td>" + htmlText(r.serial) + "</td></tr>\n";
    }
    html += "</table>\n";
    if (const auto note = earlierReadingsNote(body, rows); !note.empty()) html += "<p class=\"note\">" + htmlText(note) + "</p>\n";

    html += "<h2>Serial numbers among the readings of this model</h2>\n<ul id=\"serials\">\n";
    std::size_t listed = 0;
    for (const auto& seen : serials) {
        const bool thisBody = seen.serial == body.serial;
        // This body always, then the others up to the limit.
        if (!thisBody && listed >= kMostSerialsListed) continue;
        ++listed;
        const std::string name = seen.serial.empty() ? std::string("no serial number") : seen.serial;
        html += std::string("<li") + (thisBody ? "" : " class=\"other\"") + ">" + htmlText(name) + ": " +
                std::to_string(seen.readings) + (seen.readings == 1 ? " reading" : " readings") +
                (thisBody ? " (this body)" : " (another body)") + "</li>\n";
    }
    if (serials.size() > listed)
        html += "<li>and " + std::to_string(serials.size() - listed) + " other bodies</li>\n";
    html += "</ul>\n<footer>Made by Frametick " + std::string(kVersion) + " on " + htmlText(madeAt) +
            ". The count is what the camera or its photos report.</footer>\n</body>\n</html>\n";
    return html;
}

}  // namespace frametick::app
