#include "Pq.h"

#include "SocketWait.h"
#include "history/ServerHistory.h"

#include <algorithm>
#include <chrono>
#include <charconv>
#include <utility>
#include <cctype>
#include <cstdlib>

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
    return maskSecrets(text);
}

// libpq's parser quotes what it could not read, which may be a password: the
// reason in our words instead.
std::string parseFailure(const char* message) {
    const std::string_view said = message ? message : "";
    struct Cause {
        std::string_view libpq;
        std::string_view ours;
    };
    static constexpr Cause kCauses[] = {
        {"percent-encoded", "a % in it is not followed by two hexadecimal digits"},
        {"IPv6", "an IPv6 address's [ is not closed by ]"},
        {"missing \"=\"", "a word in it has no = after it"},
        {"unterminated quoted string", "a quoted value in it is not closed"},
        {"invalid connection option", "it names a setting libpq does not know"},
        {"invalid URI query parameter", "it names a setting libpq does not know"},
        {"invalid URI", "its address is not one libpq reads"},
    };
    for (const auto& cause : kCauses)
        if (said.find(cause.libpq) != std::string_view::npos) return std::string(cause.ours);
    return "libpq cannot parse it";
}

struct Options {
    struct Free {
        void operator()(PQconninfoOption* options) const { PQconninfoFree(options); }
    };
    std::unique_ptr<PQconninfoOption, Free> list;
    std::string error;

    explicit Options(const std::string& conninfo) {
        char* message = nullptr;
        list.reset(PQconninfoParse(conninfo.c_str(), &message));
        if (!list) error = parseFailure(message);
        PQfreemem(message);
    }
    std::string value(std::string_view keyword) const {
        for (auto* option = list.get(); option && option->keyword; ++option)
            if (keyword == option->keyword && option->val) return option->val;
        return {};
    }
};

std::vector<std::string> splitHosts(const std::string& hosts) {
    std::vector<std::string> out;
    std::size_t at = 0;
    for (;;) {
        const auto comma = hosts.find(',', at);
        out.push_back(hosts.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos) return out;
        at = comma + 1;
    }
}

void collectNotice(void* notices, const pg_result* result) {
    const char* message = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    // A server that floods notices is not kept in memory: the first few tell.
    constexpr std::size_t kKept = 16;
    auto& kept = *static_cast<std::vector<std::string>*>(notices);
    if (kept.size() < kKept) kept.push_back(trimmedMessage(message));
}

// A timeout setting's milliseconds in a server options string ("-c lock_timeout=60s",
// "--statement_timeout=90000"), as the server reads its units; 0 where it is not named.
long namedTimeoutMs(std::string_view options, std::string_view name) {
    const auto at = options.find(std::string(name) + "=");
    if (at == std::string_view::npos) return 0;
    std::string_view value = options.substr(at + name.size() + 1);
    value = value.substr(0, value.find_first_of(" \t'"));
    long number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || number < 0) return 0;
    const std::string_view unit = value.substr(static_cast<std::size_t>(end - value.data()));
    constexpr long kMsPerS = 1000, kMsPerMin = 60 * kMsPerS, kCap = 24 * 60 * kMsPerMin;
    const long ms = unit == "s" ? number * kMsPerS : unit == "min" ? number * kMsPerMin : unit == "ms" || unit.empty() ? number : 0;
    return std::min(ms, kCap);
}

using Clock = std::chrono::steady_clock;

int millisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

void Result::Clear::operator()(pg_result* result) const { PQclear(result); }
void Connection::Finish::operator()(pg_conn* conn) const { PQfinish(conn); }

const char* Result::errorField(int field) const {
    return field == 0 ? PQresultErrorMessage(result_.get()) : PQresultErrorField(result_.get(), field);
}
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
    if (error != std::errc() || end != value + length) throw Error({}, "the server gave a number that is not one");
    return out;
}
std::optional<std::int64_t> Result::optionalInteger(int row, int column) const {
    if (isNull(row, column)) return std::nullopt;
    return integer(row, column);
}

std::vector<std::pair<std::string, std::string>> defaultsFor(int deadlineMs) {
    deadlineMs = std::clamp(deadlineMs, kShortestDeadlineMs, kStatementDeadlineMs);
    constexpr int kMsPerS = 1000;
    const auto ms = [&](int tenths) { return std::to_string(deadlineMs / 10 * tenths); };
    return {
        {"connect_timeout", std::to_string(deadlineMs / kMsPerS)},
        {"keepalives", "1"},
        {"keepalives_idle", std::to_string(std::max(1, deadlineMs / 2 / kMsPerS))},
        {"keepalives_interval", "2"},
        {"keepalives_count", "2"},
        {"tcp_user_timeout", ms(9)},
        {"options", "-c statement_timeout=" + ms(8) + " -c lock_timeout=" + ms(5) +
                        " -c idle_in_transaction_session_timeout=30000"},
        {"fallback_application_name", "frametick"},
    };
}

Connection::Connection(const std::string& conninfo, int deadlineMs)
    : notices_(std::make_unique<std::vector<std::string>>()),
      deadlineMs_(std::clamp(deadlineMs, kShortestDeadlineMs, kStatementDeadlineMs)) {
    // Earlier keywords are defaults the connection string (expanded from dbname) may
    // override. sslmode only where PGSSLMODE says nothing: an explicit keyword would
    // outrank it.
    const Options given(conninfo);
    // Server options the string or PGOPTIONS gives replace ours (libpq takes one
    // options string): the desk's deadline then follows their timeouts, where longer.
    const char* optionsEnvironment = std::getenv("PGOPTIONS");
    std::string options = given.value("options");
    if (options.empty() && optionsEnvironment) options = optionsEnvironment;
    if (!options.empty()) {
        constexpr long kMargin = 2000;
        const long longest = std::max(namedTimeoutMs(options, "statement_timeout"), namedTimeoutMs(options, "lock_timeout"));
        if (longest > 0) deadlineMs_ = std::max<long>(deadlineMs_, longest + kMargin);
    }
    const auto defaults = defaultsFor(static_cast<int>(deadlineMs_));
    std::vector<const char*> keywords, values;
    for (const auto& [keyword, value] : defaults) {
        if (keyword == "options" && !options.empty()) continue;
        keywords.push_back(keyword.c_str());
        values.push_back(value.c_str());
    }
    const char* sslEnvironment = std::getenv("PGSSLMODE");
    // A service's own sslmode outranks PGSSLMODE too, and is outranked by a keyword.
    if ((!sslEnvironment || !*sslEnvironment) && given.value("service").empty()) {
        keywords.push_back("sslmode");
        values.push_back(kDefaultSslMode);
    }
    keywords.push_back("dbname");
    values.push_back(conninfo.c_str());
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    conn_.reset(PQconnectdbParams(keywords.data(), values.data(), 1));
    if (!conn_) throw Error({}, "out of memory");
    if (PQstatus(conn_.get()) != CONNECTION_OK) throw Error({}, trimmedMessage(PQerrorMessage(conn_.get())));
    PQsetNoticeReceiver(conn_.get(), collectNotice, notices_.get());
    host_ = PQhost(conn_.get()) ? PQhost(conn_.get()) : "";
    std::string where = host_;
    if (const char* port = PQport(conn_.get()); port && *port) where += std::string(":") + port;
    where_ = where + "/" + (PQdb(conn_.get()) ? PQdb(conn_.get()) : "");
    // Readings' texts are UTF-8 whatever the server's default is.
    if (PQsetClientEncoding(conn_.get(), "UTF8") != 0) throw Error({}, trimmedMessage(PQerrorMessage(conn_.get())));
    // Sent and answered in pieces below, each wait bounded.
    if (PQsetnonblocking(conn_.get(), 1) != 0) throw Error({}, trimmedMessage(PQerrorMessage(conn_.get())));
}

void Connection::abandon() { conn_.reset(); }

Result Connection::exec(std::string_view sql, const Params& params) {
    if (!conn_) throw Error("08006", "the connection to the server was lost earlier in this run");
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
    const std::string text(sql);
    const auto deadline = Clock::now() + std::chrono::milliseconds(deadlineMs_);
    const auto lost = [&](std::string why) {
        abandon();
        return Error("08006", why);
    };
    const auto wait = [&](bool forWriting) {
        switch (waitForSocket(PQsocket(conn_.get()), forWriting, millisecondsLeft(deadline))) {
        case SocketReady::Ready: return;
        case SocketReady::TimedOut:
            // The server's own statement_timeout ends what it still runs; this desk
            // stops waiting for it.
            throw lost("the server did not answer within " + std::to_string(deadlineMs_ / 1000) + " s");
        case SocketReady::Failed: throw lost("the connection to the server failed");
        }
    };
    // Even a statement without parameters goes through the extended protocol: one command only.
    if (!PQsendQueryParams(conn_.get(), text.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                           nullptr, 0))
        throw lost(trimmedMessage(PQerrorMessage(conn_.get())));
    for (int left; (left = PQflush(conn_.get())) != 0;) {
        if (left < 0) throw lost(trimmedMessage(PQerrorMessage(conn_.get())));
        wait(true);
        if (!PQconsumeInput(conn_.get())) throw lost(trimmedMessage(PQerrorMessage(conn_.get())));
    }
    std::optional<Result> last, failed;  // the last answer, and the first refusal
    for (;;) {
        while (PQisBusy(conn_.get())) {
            wait(false);
            if (!PQconsumeInput(conn_.get())) throw lost(trimmedMessage(PQerrorMessage(conn_.get())));
        }
        pg_result* raw = PQgetResult(conn_.get());
        if (!raw) break;
        const auto status = PQresultStatus(raw);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && !failed)
            failed.emplace(raw);
        else
            last.emplace(raw);
    }
    if (!failed && !last) throw lost(trimmedMessage(PQerrorMessage(conn_.get())));
    if (!failed) return std::move(*last);
    const char* state = failed->errorField(PG_DIAG_SQLSTATE);
    Error error(state ? state : "", trimmedMessage(failed->errorField(0)));
    // A broken connection reports itself through a result too.
    if (PQstatus(conn_.get()) != CONNECTION_OK) abandon();
    throw error;
}

bool Connection::ok() const { return conn_ && PQstatus(conn_.get()) == CONNECTION_OK; }
bool Connection::encrypted() const { return conn_ && PQsslInUse(conn_.get()) != 0; }

std::string Connection::where() const { return where_; }

std::vector<std::string> Connection::takeNotices() { return std::exchange(*notices_, {}); }

Transaction::Transaction(Connection& connection) : connection_(connection) { connection_.exec("BEGIN"); }

Transaction::~Transaction() {
    if (!open_) return;
    try {
        if (connection_.ok()) connection_.exec("ROLLBACK");
    } catch (const Error&) {
        // A connection that broke rolled back by itself.
    }
}

void Transaction::commit() {
    connection_.exec("COMMIT");
    open_ = false;
}

std::optional<bool> namesPassword(const std::string& conninfo, std::string& error) {
    const Options options(conninfo);
    if (!options.list) {
        error = options.error;
        return std::nullopt;
    }
    if (!options.value("password").empty()) return true;
    // libpq expands the first dbname only: a connection string inside it would reach
    // the server as a database's name, password and all.
    const std::string dbname = options.value("dbname");
    const bool nested = dbname.find('=') != std::string::npos || dbname.starts_with("postgresql://") ||
                        dbname.starts_with("postgres://");
    if (!nested) return false;
    if (maskSecrets(dbname) != dbname) return true;
    std::string inner;
    const auto named = namesPassword(dbname, inner);
    return !named || *named;
}

bool isLocalHost(std::string_view host) {
    if (host.empty() || host.front() == '/' || host.front() == '@') return true;
    std::string lower(host);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // 127.0.0.0/8 as an address only: "127.0.0.1.example.com" is a name like any other.
    const bool loopbackAddress =
        lower.starts_with("127.") && lower.find_first_not_of("0123456789.") == std::string::npos;
    return lower == "localhost" || loopbackAddress || lower == "::1" || lower == "[::1]";
}

std::string clearTextRefusal(const std::string& conninfo) {
    const Options options(conninfo);
    if (!options.list) return {};
    std::string mode = options.value("sslmode");
    if (mode.empty() && std::getenv("PGSSLMODE")) mode = std::getenv("PGSSLMODE");
    if (mode != "disable" && mode != "allow" && mode != "prefer") return {};
    const std::string hostaddr = options.value("hostaddr");
    for (const auto& host : splitHosts(hostaddr.empty() ? options.value("host") : hostaddr))
        if (!isLocalHost(host)) return "sslmode=" + mode + " lets the readings and the login go to " + host + " in clear text";
    return {};
}

std::string maskSecrets(std::string_view text) {
    std::string out(text);
    // password=VALUE (quoted or not), in any letter case.
    constexpr std::string_view kKeyword = "password";
    for (std::size_t at = 0;;) {
        std::string lower = out;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        at = lower.find(kKeyword, at);
        if (at == std::string::npos) break;
        std::size_t value = at + kKeyword.size();
        while (value < out.size() && out[value] == ' ') ++value;
        if (value >= out.size() || out[value] != '=') {
            at += kKeyword.size();
            continue;
        }
        ++value;
        while (value < out.size() && out[value] == ' ') ++value;
        std::size_t end = value;
        if (end < out.size() && out[end] == '\'') {
            for (++end; end < out.size() && out[end] != '\''; ++end)
                if (out[end] == '\\') ++end;
            end = std::min(end + 1, out.size());
        } else {
            while (end < out.size() && out[end] != ' ' && out[end] != '&' && out[end] != '"') ++end;
        }
        out.replace(value, end - value, "***");
        at = value + 3;
    }
    // scheme://user:PASSWORD@host
    for (std::size_t at = 0; (at = out.find("://", at)) != std::string::npos;) {
        const std::size_t start = at + 3;
        const std::size_t stop = out.find_first_of("/?\" ", start);
        const std::size_t atSign = out.rfind('@', stop == std::string::npos ? std::string::npos : stop);
        if (atSign != std::string::npos && atSign > start) {
            const std::size_t colon = out.find(':', start);
            if (colon != std::string::npos && colon < atSign) out.replace(colon + 1, atSign - colon - 1, "***");
        }
        at = start;
    }
    return out;
}

}  // namespace frametick::history::pq

namespace frametick::history {

std::string describeServer(const std::string& conninfo) {
    const pq::Options options(conninfo);
    if (!options.list) return "?";
    std::string host = options.value("host");
    if (host.empty()) host = options.value("hostaddr");
    const std::string port = options.value("port"), dbname = options.value("dbname"), service = options.value("service");
    if (!service.empty() && host.empty()) return "service " + service;
    return (host.empty() ? "localhost" : host) + (port.empty() ? "" : ":" + port) + "/" + pq::maskSecrets(dbname);
}

}  // namespace frametick::history
