#include "PgStore.h"

#include <cstdlib>

#include "PgSchema.h"
#include "history/BodyKey.h"
#include "history/ServerHistory.h"
#include "history/StorableText.h"
#include "history/sqlite/Schema.h"

namespace frametick::history::postgresql {
namespace {

// Each text within the readers' bound as it comes over (rows of an older layout, or
// written past the checks, are cut short rather than filling this desk's memory:
// 1,024 characters are at most 4,096 bytes).
#define FRAMETICK_BOUNDED(column) \
    "CASE WHEN octet_length(" column ") <= 4096 THEN " column " ELSE left(" column ", 1024) END"
constexpr std::string_view kReadingColumns =
    FRAMETICK_BOUNDED("make") ", " FRAMETICK_BOUNDED("model") ", " FRAMETICK_BOUNDED("serial")
    ", shutter_count, mechanical_count, source, " FRAMETICK_BOUNDED("origin") ", " FRAMETICK_BOUNDED("recorded_at") ", "
    FRAMETICK_BOUNDED("read_at") ", " FRAMETICK_BOUNDED("firmware_version") ", " FRAMETICK_BOUNDED("owner_name") ", "
    FRAMETICK_BOUNDED("artist_name") ", " FRAMETICK_BOUNDED("copyright") ", " FRAMETICK_BOUNDED("count_source")
    ", image_count";
// What a list of bodies shows: the texts it does not show are not sent.
constexpr std::string_view kBriefColumns =
    FRAMETICK_BOUNDED("make") ", " FRAMETICK_BOUNDED("model") ", " FRAMETICK_BOUNDED("serial")
    ", shutter_count, mechanical_count, source, " FRAMETICK_BOUNDED("origin") ", " FRAMETICK_BOUNDED("recorded_at") ", "
    FRAMETICK_BOUNDED("read_at") ", '', '', '', '', '', image_count";
#undef FRAMETICK_BOUNDED
// As the file orders them (bodies by their maker's name, then each body's readings
// by date), compared byte by byte as SQLite does, whatever the server's collation.
constexpr std::string_view kOrder =
    " ORDER BY maker COLLATE \"C\" NULLS FIRST, body COLLATE \"C\", recorded_at IS NULL, recorded_at COLLATE \"C\","
    " shutter_count NULLS FIRST, image_count NULLS FIRST";
// The readings of the bodies a name ($1; $2 its serial key, $3 and $4 its model keys)
// names: a serial in any of its forms, by the body key's serial; a model as either path
// names it, by the body key's model. Letter case aside as the file compares it (ASCII
// only).
constexpr std::string_view kOfName =
    " WHERE serial = $1 OR lower(model COLLATE \"C\") = lower($1 COLLATE \"C\")"
    " OR lower((make || ' ' || model) COLLATE \"C\") = lower($1 COLLATE \"C\")"
    " OR ($2 <> '' AND substr(body, strpos(body, E'\\t') + 1) = $2)"
    " OR split_part(body, E'\\t', 1) IN ($3, $4)";
constexpr std::string_view kWithMaker =
    " FROM reading JOIN (SELECT body AS maker_body, min(nullif(upper(make COLLATE \"C\"), '')) AS maker"
    " FROM reading GROUP BY body) makers ON maker_body = body";
// The instant a reading's date stands for, in seconds since 1970, NULL where it is no
// date: what parseIsoTime (IsoTime.cpp) reads, in SQL, so that the server orders a
// body's readings in time exactly as a summary counts them dated. A plain match first
// ("2026-12-15", then [T ]HH:MM[:SS[.fff]] and Z or an offset, each field within its
// range: a match with groups to capture takes a hundred times as long), then the
// days past the 28th within their month; only then is the date made (400 years on,
// 146,097 days, so that the year 0 is a year too). One expression of the row's own
// column: steps in subqueries of their own cost the server four times as long.
const std::string& instantOfDate() {
    static const std::string expression = [] {
        std::string sql =
            "CASE WHEN recorded_at COLLATE \"C\" ~ '^[0-9]{4}-(?:0[1-9]|1[0-2])-(?:0[1-9]|[12][0-9]|3[01])"
            "(?:[T ](?:[01][0-9]|2[0-3]):[0-5][0-9](?::(?:[0-5][0-9]|60)(?:[.][0-9]*)?)?"
            "(?:Z|[+-](?:[01][0-9]|2[0-3]):[0-5][0-9])?)?$' THEN"
            " CASE WHEN substr(recorded_at COLLATE \"C\", 9, 2) <= '28' OR {d} <= CASE {mo} WHEN 2 THEN"
            " CASE WHEN {y} % 4 = 0 AND ({y} % 100 <> 0 OR {y} % 400 = 0) THEN 29 ELSE 28 END"
            " WHEN 4 THEN 30 WHEN 6 THEN 30 WHEN 9 THEN 30 WHEN 11 THEN 30 ELSE 31 END"
            " THEN ((make_date({y} + 400, {mo}, {d}) - date '1970-01-01') - 146097)::bigint * 86400"
            " + {h} * 3600 + {mi} * 60 + {s} - {offset} END END";
        const std::pair<std::string_view, std::string_view> fields[] = {
            // After the time: ±HH:MM as the last six characters, where nothing else can be.
            {"{offset}", "CASE WHEN length(recorded_at) > 10 AND substr(recorded_at, length(recorded_at) - 5, 1) IN ('+', '-')"
                         " THEN (CASE WHEN substr(recorded_at, length(recorded_at) - 5, 1) = '-' THEN -1 ELSE 1 END)"
                         " * (substr(recorded_at, length(recorded_at) - 4, 2)::int * 3600"
                         " + substr(recorded_at, length(recorded_at) - 1, 2)::int * 60) ELSE 0 END"},
            {"{y}", "substr(recorded_at, 1, 4)::int"},
            {"{mo}", "substr(recorded_at, 6, 2)::int"},
            {"{d}", "substr(recorded_at, 9, 2)::int"},
            {"{h}", "(CASE WHEN length(recorded_at) > 10 THEN substr(recorded_at, 12, 2)::int ELSE 0 END)"},
            {"{mi}", "(CASE WHEN length(recorded_at) > 10 THEN substr(recorded_at, 15, 2)::int ELSE 0 END)"},
            {"{s}", "(CASE WHEN substr(recorded_at, 17, 1) = ':' THEN substr(recorded_at, 18, 2)::int ELSE 0 END)"},
        };
        for (const auto& [name, field] : fields)
            for (auto at = sql.find(name); at != std::string::npos; at = sql.find(name, at + field.size()))
                sql.replace(at, name.size(), field);
        return sql;
    }();
    return expression;
}
// As HistoryStore::eachReadingInTime hands them: bodies as kOrder, then in each body
// the dates that are no dates (before any instant) by their text, the dated by their
// instant, the undated (after any) by count. One key, so that the date is read once a
// row and the server still sorts in parallel.
std::string inTimeOrder() {
    return " ORDER BY maker COLLATE \"C\" NULLS FIRST, body COLLATE \"C\", coalesce(" + instantOfDate() +
           ", CASE WHEN recorded_at IS NULL THEN 9223372036854775807 ELSE -9223372036854775807 - 1 END),"
           " recorded_at COLLATE \"C\", shutter_count NULLS FIRST, image_count NULLS FIRST";
}
// Rows a cursor hands over at a time: a whole fleet's readings never sit in memory,
// and a batch of rows whose texts are all at the bound stays near 20 MB.
constexpr std::string_view kFetch = "FETCH 500 FROM frametick_readings";

// The server refused the row for what it holds (SQLSTATE class 22, data exception,
// or 23, a broken rule of the table), not for who sent it or how.
bool isDataRefusal(const std::string& state) { return state.starts_with("22") || state.starts_with("23"); }

// Clear text to a host that is not this machine only where the desk says it knows.
constexpr const char* kClearTextVariable = "FRAMETICK_HISTORY_CLEARTEXT";
bool clearTextAllowed() {
    const char* allowed = std::getenv(kClearTextVariable);
    return allowed && std::string_view(allowed) == "yes";
}
std::string clearTextRefused(const std::string& server, const std::string& why) {
    return server + " is not used: " + why + ". Name the server's CA (sslrootcert=, or ~/.postgresql/root.crt) and leave "
           "sslmode at verify-full, or, on a network you trust, set " + std::string(kClearTextVariable) +
           "=yes to send them in clear text knowingly.";
}

Reading readingOf(const pq::Result& row, int at) {
    Reading r;
    r.make = row.text(at, 0);
    r.model = row.text(at, 1);
    r.serial = row.text(at, 2);
    r.shutterCount = row.isNull(at, 3) ? 0 : static_cast<std::uint64_t>(row.integer(at, 3));
    if (auto mechanical = row.optionalInteger(at, 4)) r.mechanicalShutterCount = static_cast<std::uint64_t>(*mechanical);
    r.source = row.text(at, 5) == "photo" ? Source::Photo : Source::Camera;
    r.origin = row.text(at, 6);
    r.recordedAt = row.isNull(at, 7) ? std::string() : row.text(at, 7);
    r.readAt = row.text(at, 8);
    r.firmwareVersion = row.text(at, 9);
    r.ownerName = row.text(at, 10);
    r.artistName = row.text(at, 11);
    r.copyright = row.text(at, 12);
    r.countSource = row.text(at, 13);
    if (auto image = row.optionalInteger(at, 14)) r.imageCount = static_cast<std::uint64_t>(*image);
    return r;
}

}  // namespace

PgStore::PgStore(pq::Connection connection, bool empty)
    : connection_(std::move(connection)), where_(connection_.where()), empty_(empty) {}

std::string PgStore::name() const { return serverName(where_); }

Opened PgStore::open(const std::string& conninfo, bool forReading, int deadlineMs) {
    Opened opened;
    std::string error;
    const auto password = pq::namesPassword(conninfo, error);
    if (!password) {
        opened.messages.push_back("The history's connection string cannot be read: " + error + ".");
        return opened;
    }
    if (*password) {
        opened.messages.push_back(std::string(kPasswordRefused));
        return opened;
    }
    if (const auto why = pq::clearTextRefusal(conninfo); !why.empty() && !clearTextAllowed()) {
        opened.messages.push_back(clearTextRefused(serverName(describeServer(conninfo)), why));
        return opened;
    }
    std::optional<pq::Connection> connection;
    try {
        connection.emplace(conninfo, deadlineMs);
    } catch (const pq::Error& e) {
        opened.unreachable = true;
        opened.messages.push_back(serverName(describeServer(conninfo)) + " cannot be reached: " + e.what());
        return opened;
    }
    const std::string where = connection->where();
    // A service file may name a host and a clear-text mode that the string does not.
    if (!connection->encrypted() && !pq::isLocalHost(connection->host()) && !clearTextAllowed()) {
        opened.messages.push_back(clearTextRefused(serverName(where), "the connection to it is not encrypted"));
        return opened;
    }
    const auto said = [&] {
        for (const auto& notice : connection->takeNotices()) opened.messages.push_back(serverName(where) + " says: " + notice);
    };
    try {
        ServerLayout layout = readServerLayout(*connection);
        const bool none = layout.version == 0 && !layout.foreign;
        if (!layout.foreign && layout.version > 0 && layout.version < kServerLayoutVersion && !layout.owned) {
            said();
            opened.messages.push_back(serverName(where) + " holds an older layout (" + std::to_string(layout.version) +
                                      ") that only its owner, the role \"" + layout.owner +
                                      "\", may bring up to date: run this Frametick once as that role (frametick-cli "
                                      "--history with the owner's connection string). Until then this desk does not use it.");
            return opened;
        }
        if (!(forReading && none) && !layout.foreign && layout.version < kServerLayoutVersion) layout = migrateServer(*connection);
        said();
        if (layout.foreign) {
            opened.messages.push_back(serverName(where) +
                                      " holds a table \"reading\" that is not Frametick's: it is left as it is, and not used.");
            return opened;
        }
        if (layout.version > kServerLayoutVersion) {
            opened.messages.push_back(serverName(where) + " cannot be used: it was laid out by a newer Frametick (layout " +
                                      std::to_string(layout.version) + "); it is left as it is.");
            return opened;
        }
        opened.store.reset(new PgStore(std::move(*connection), forReading && none));
    } catch (const pq::Error& e) {
        said();
        opened.unreachable = !connection->ok();
        opened.messages.push_back(serverName(where) + " cannot be used: " + e.what());
    }
    return opened;
}

std::vector<std::string> PgStore::takeMessages() {
    std::vector<std::string> out;
    for (const auto& notice : connection_.takeNotices()) out.push_back(name() + " says: " + notice);
    return out;
}

std::string PgStore::record(const Reading& given, bool* added) {
    refusedAsData_ = false;
    if (given.shutterCount > kMaxStoredCount || given.mechanicalShutterCount.value_or(0) > kMaxStoredCount ||
        given.imageCount.value_or(0) > kMaxImageCount) {
        refusedAsData_ = true;
        return "The reading was not recorded in the history: its count is too large to be a count.";
    }
    const Reading r = storableReading(given);
    const auto count = [](const std::optional<std::uint64_t>& value) {
        return value ? std::optional<std::string>(std::to_string(*value)) : std::nullopt;
    };
    const bool shutter = hasShutterCount(r);
    try {
        const auto result = connection_.exec(
            std::string("INSERT INTO reading (make, model, serial, shutter_count, mechanical_count, source, recorded_at,"
                        " read_at, origin, firmware_version, owner_name, artist_name, copyright, count_source, body,"
                        " image_count) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16)") +
                // The body at a count recorded already, by another desk too, keeps its
                // first row, as a photo at its image count and date taken does; any other
                // clash is an error, never a reading silently dropped.
                (shutter ? " ON CONFLICT (body, shutter_count) DO NOTHING RETURNING 1"
                         : " ON CONFLICT (body, image_count, coalesce(recorded_at, '')) WHERE shutter_count IS NULL"
                           " DO NOTHING RETURNING 1"),
            {r.make, r.model, r.serial, shutter ? count(r.shutterCount) : std::nullopt,
             count(r.mechanicalShutterCount),
             std::string(sourceName(r.source)), r.recordedAt.empty() ? std::nullopt : std::optional<std::string>(r.recordedAt),
             r.readAt, r.origin, r.firmwareVersion, r.ownerName, r.artistName, r.copyright, r.countSource,
             bodyKey(r.make, r.model, r.serial), count(r.imageCount)});
        if (added) *added = result.rows() > 0;
        return {};
    } catch (const pq::Error& e) {
        refusedAsData_ = isDataRefusal(e.sqlState());
        return "The reading was not recorded in " + name() + ": " + e.what() + ".";
    }
}

void PgStore::eachReading(const std::function<void(Reading&&)>& visit) {
    eachRow("SELECT " + std::string(kReadingColumns) + std::string(kWithMaker) + std::string(kOrder), {}, visit);
}
void PgStore::eachReadingInTime(std::string_view name, const std::function<void(Reading&&)>& visit) {
    const std::string select = "SELECT " + std::string(kBriefColumns) + std::string(kWithMaker);
    const std::string ordered = inTimeOrder();
    if (name.empty()) {
        eachRow(select + ordered, {}, visit);
        return;
    }
    const auto [model, modelWithoutMaker] = modelKeysOfName(name);
    eachRow(select + std::string(kOfName) + ordered, {std::string(name), serialKey(name), model, modelWithoutMaker}, visit);
}

void PgStore::eachRow(const std::string& select, const pq::Params& params, const std::function<void(Reading&&)>& visit) {
    if (empty_) return;
    pq::Transaction transaction(connection_);
    connection_.exec("DECLARE frametick_readings NO SCROLL CURSOR FOR " + select, params);
    for (;;) {
        const auto rows = connection_.exec(kFetch);
        if (rows.rows() == 0) break;
        for (int at = 0; at < rows.rows(); ++at) visit(readingOf(rows, at));
    }
    transaction.commit();
}

void PgStore::eachReadingOf(std::string_view name, const std::function<void(Reading&&)>& visit) {
    const auto [model, modelWithoutMaker] = modelKeysOfName(name);
    // Through the cursor: a body of a million readings never sits in this desk's memory.
    eachRow("SELECT " + std::string(kReadingColumns) + std::string(kWithMaker) + std::string(kOfName) + std::string(kOrder),
            {std::string(name), serialKey(name), model, modelWithoutMaker}, visit);
}

}  // namespace frametick::history::postgresql

namespace frametick::history {

Opened openServerHistory(const std::string& conninfo, bool forReading, int deadlineMs) {
    return postgresql::PgStore::open(conninfo, forReading, deadlineMs);
}

}  // namespace frametick::history
