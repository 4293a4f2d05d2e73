#pragma once
// A thin owner of libpq's connection and results: every handle is given back by its
// owner, every failure carries the server's own message (with any password in it
// masked), values reach SQL only as parameters (PQsendQueryParams), never spliced
// into its text, and no statement outlasts kStatementDeadlineMs: a server that stops
// answering, a route lost after login or a lock held by another desk costs a desk
// that long, and the connection is then given up as the server's being away.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "history/StoreError.h"

struct pg_conn;
struct pg_result;

namespace frametick::history::pq {

class Error : public StoreError {
public:
    Error(std::string sqlState, const std::string& message) : StoreError(message), sqlState_(std::move(sqlState)) {}
    // The server's SQLSTATE ("42501" for a missing right); empty where the connection failed.
    const std::string& sqlState() const { return sqlState_; }

private:
    std::string sqlState_;
};

// One statement's parameters, as text (NULL where nullopt).
using Params = std::vector<std::optional<std::string>>;

class Result {
public:
    explicit Result(pg_result* result) : result_(result) {}
    int rows() const;
    bool isNull(int row, int column) const;
    std::string text(int row, int column) const;
    std::int64_t integer(int row, int column) const;
    std::optional<std::int64_t> optionalInteger(int row, int column) const;
    // A refusal's field (PG_DIAG_…), or with 0 its whole message; nullptr where none.
    const char* errorField(int field) const;

private:
    struct Clear {
        void operator()(pg_result* result) const;
    };
    std::unique_ptr<pg_result, Clear> result_;
};

// How long a desk waits at most for a connection and for each statement's answer,
// unless the connection string's own statement_timeout or lock_timeout asks for
// longer; a shorter deadline (a reading's --timeout) shortens every bound below.
inline constexpr int kStatementDeadlineMs = 10'000;
// The shortest: libpq's connect_timeout takes no less than 2 s.
inline constexpr int kShortestDeadlineMs = 2'000;

class Connection {
public:
    // Connects with `conninfo` (a libpq connection string or URI) with defaults the
    // string may override (defaultsFor), waiting at most `deadlineMs` for the
    // connection and for each statement. Throws Error.
    explicit Connection(const std::string& conninfo, int deadlineMs = kStatementDeadlineMs);

    // Runs one statement with its parameters bound, waiting at most deadlineMs()
    // for it; past that the connection is closed (ok() is then false). Throws Error.
    Result exec(std::string_view sql, const Params& params = {});
    // The server's address and database, for messages: "host:port/dbname".
    std::string where() const;
    // Whether the connection still stands (false after the server went away).
    bool ok() const;
    // Whether the connection is encrypted.
    bool encrypted() const;
    // The host (or Unix socket folder) it reached.
    const std::string& host() const { return host_; }
    // What the server said besides its answers (NOTICE, WARNING) since last asked,
    // in its words: the caller escapes them as it escapes a camera's texts.
    std::vector<std::string> takeNotices();
    // The deadline: the one given, or the string's longer server timeouts.
    long deadlineMs() const { return deadlineMs_; }

private:
    // Closes the connection, which then reads as lost.
    void abandon();

    struct Finish {
        void operator()(pg_conn* conn) const;
    };
    std::unique_ptr<pg_conn, Finish> conn_;
    std::unique_ptr<std::vector<std::string>> notices_;  // where libpq's receiver writes: it stays put when moved
    std::string where_, host_;
    long deadlineMs_ = kStatementDeadlineMs;  // longer where the string's own server timeouts are
};

// The connection's defaults (keyword, value) for a deadline, each overridden by the
// string's own. libpq waits for a connection connect_timeout seconds; the keepalives
// and tcp_user_timeout find a route lost while a statement runs; the server ends a
// statement of ours, a lock wait or a transaction left open itself, before the desk
// gives up on it. With the default deadline: connect_timeout=10,
// tcp_user_timeout=9000, statement_timeout=8000, lock_timeout=5000.
std::vector<std::pair<std::string, std::string>> defaultsFor(int deadlineMs);
// Where neither the string nor PGSSLMODE says otherwise: the server's certificate
// is checked against a CA the desk trusts and must name the host.
inline constexpr const char* kDefaultSslMode = "verify-full";

// BEGIN now, ROLLBACK unless commit() was called.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();
    void commit();

private:
    Connection& connection_;
    bool open_ = true;
};

// Whether a connection string names a password (a password= keyword, userinfo in a
// URI, or either inside a dbname= that is itself a connection string). nullopt when
// libpq cannot parse the string (`error` then says why, in words that do not repeat
// the string).
std::optional<bool> namesPassword(const std::string& conninfo, std::string& error);

// Why the string would let readings go in clear text to a host that is not this
// machine (sslmode disable, allow or prefer, by the string or PGSSLMODE), or empty.
std::string clearTextRefusal(const std::string& conninfo);
// Whether `host` (a name, an address, or a Unix socket's folder) is this machine.
bool isLocalHost(std::string_view host);

// `text` with every password in it masked: a password= keyword's value and the
// password of a URI's userinfo become "***".
std::string maskSecrets(std::string_view text);

}  // namespace frametick::history::pq
