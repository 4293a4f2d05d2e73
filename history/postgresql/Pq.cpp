#include "Pq.h"

#include "history/ServerHistory.h"

#include <charconv>

#include "LoadedLibpq.h"

namespace frametick::history::pq {
namespace {

std::string trimmedMessage(const char* message) {
    // libpq's messages run over several lines, indented with tabs: one line reads
    // better after our own words.
    std::string text;
    bool space = false;
    for (const char* c = message ? message : ""; *c; ++c) {
        const bool blank = *c == '\n' || *c == '\t' || *c == ' ' || *c == '\r';
        if (blank) {
            space = !text.empty();
            continue;
        }
        if (space) text += ' ';
        space = false;
        text += *c;
    }
    return text;
}

}  // namespace

void Result::Clear::operator()(pg_result* result) const { PQclear(result); }
void Connection::Finish::operator()(pg_conn* conn) const { PQfinish(conn); }

int Result::rows() const { return PQntuples(result_.get()); }
bool Result::isNull(int row, int column) const { return PQgetisnull(result_.get(), row, column) != 0; }
std::string Result::text(int row, int column) const {
    return std::string(PQgetvalue(result_.get(), row, column), static_cast<std::size_t>(PQgetlength(result_.get(), row, column)));
}
std::int64_t Result::integer(int row, int column) const {
    const char* value = PQgetvalue(result_.get(), row, column);
    const auto length = static_cast<std::size_t>(PQgetlength(result_.get(), row, column));
    std::int64_t out = 0;
    const auto [end, error] = std::from_chars(value, value + length, out);
    if (error != std::errc() || end != value + length) throw Error({}, "the server gave \"" + text(row, column) + "\" for a number");
    return out;
}
std::optional<std::int64_t> Result::optionalInteger(int row, int column) const {
    if (isNull(row, column)) return std::nullopt;
    return integer(row, column);
}

Connection::Connection(const std::string& conninfo) {
    // Earlier keywords are defaults the connection string may override: a desk whose
    // server is away waits this long, not the system's TCP timeout.
    const char* keywords[] = {"connect_timeout", "fallback_application_name", "dbname", nullptr};
    const char* values[] = {kConnectTimeoutSeconds, "frametick", conninfo.c_str(), nullptr};
    conn_.reset(PQconnectdbParams(keywords, values, 1));
    if (!conn_) throw Error({}, "out of memory");
    if (PQstatus(conn_.get()) != CONNECTION_OK) throw Error({}, trimmedMessage(PQerrorMessage(conn_.get())));
    // Readings' texts are UTF-8 whatever the server's default is.
    if (PQsetClientEncoding(conn_.get(), "UTF8") != 0) throw Error({}, trimmedMessage(PQerrorMessage(conn_.get())));
}

Result Connection::exec(std::string_view sql, const Params& params) {
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
    const std::string text(sql);
    // Even a statement without parameters goes through PQexecParams: one command only.
    pg_result* raw = PQexecParams(conn_.get(), text.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                                  nullptr, nullptr, 0);
    Result result(raw);
    const auto status = PQresultStatus(raw);
    if (raw && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)) return result;
    const char* state = raw ? PQresultErrorField(raw, PG_DIAG_SQLSTATE) : nullptr;
    throw Error(state ? state : "", trimmedMessage(raw ? PQresultErrorMessage(raw) : PQerrorMessage(conn_.get())));
}

bool Connection::ok() const { return PQstatus(conn_.get()) == CONNECTION_OK; }

std::string Connection::where() const {
    std::string where = PQhost(conn_.get()) ? PQhost(conn_.get()) : "";
    if (const char* port = PQport(conn_.get()); port && *port) where += std::string(":") + port;
    return where + "/" + (PQdb(conn_.get()) ? PQdb(conn_.get()) : "");
}

Transaction::Transaction(Connection& connection) : connection_(connection) { connection_.exec("BEGIN"); }

Transaction::~Transaction() {
    if (!open_) return;
    try {
        connection_.exec("ROLLBACK");
    } catch (const Error&) {
        // A connection that broke rolled back by itself.
    }
}

void Transaction::commit() {
    connection_.exec("COMMIT");
    open_ = false;
}

std::optional<bool> namesPassword(const std::string& conninfo, std::string& error) {
    char* message = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &message);
    if (!options) {
        error = trimmedMessage(message);
        PQfreemem(message);
        return std::nullopt;
    }
    bool named = false;
    for (auto* option = options; option->keyword; ++option)
        if (std::string_view(option->keyword) == "password" && option->val && *option->val) named = true;
    PQconninfoFree(options);
    return named;
}

}  // namespace frametick::history::pq

namespace frametick::history {

std::string describeServer(const std::string& conninfo) {
    char* message = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &message);
    if (!options) {
        PQfreemem(message);
        return "?";
    }
    std::string host, port, dbname, service;
    for (auto* option = options; option->keyword; ++option) {
        const std::string_view keyword = option->keyword;
        const std::string value = option->val ? option->val : "";
        if (keyword == "host" || (keyword == "hostaddr" && host.empty())) host = value;
        if (keyword == "port") port = value;
        if (keyword == "dbname") dbname = value;
        if (keyword == "service") service = value;
    }
    PQconninfoFree(options);
    if (!service.empty() && host.empty()) return "service " + service;
    return (host.empty() ? "localhost" : host) + (port.empty() ? "" : ":" + port) + "/" + dbname;
}

}  // namespace frametick::history
