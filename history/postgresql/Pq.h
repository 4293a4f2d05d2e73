#pragma once
// A thin owner of libpq's connection and results: every handle is given back by its
// owner, every failure carries the server's own message, and values reach SQL only
// as parameters (PQexecParams), never spliced into its text.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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

private:
    struct Clear {
        void operator()(pg_result* result) const;
    };
    std::unique_ptr<pg_result, Clear> result_;
};

class Connection {
public:
    // Connects with `conninfo` (a libpq connection string or URI), waiting at most
    // kConnectTimeoutSeconds unless the string says otherwise. Throws Error.
    explicit Connection(const std::string& conninfo);

    // Runs one statement with its parameters bound. Throws Error.
    Result exec(std::string_view sql, const Params& params = {});
    // The server's address and database, for messages: "host:port/dbname".
    std::string where() const;
    // Whether the connection still stands (false after the server went away).
    bool ok() const;

private:
    struct Finish {
        void operator()(pg_conn* conn) const;
    };
    std::unique_ptr<pg_conn, Finish> conn_;
};

inline constexpr const char* kConnectTimeoutSeconds = "10";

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

// The keywords of a connection string that carry a password, if it names one;
// empty when it names none. nullopt when libpq cannot parse the string (`error`
// then says why).
std::optional<bool> namesPassword(const std::string& conninfo, std::string& error);

}  // namespace frametick::history::pq
