#pragma once
// The tests' PostgreSQL server (server.sh, started by CTest's fixture): its address
// from the file FRAMETICK_TEST_PG_ENV names, and a fresh database per test.

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "history/postgresql/Pq.h"

namespace frametick::test {

class TestServer {
public:
    // nullptr when no server was started for these tests.
    static const TestServer* get() {
        static const TestServer* server = [] () -> const TestServer* {
            const char* file = std::getenv("FRAMETICK_TEST_PG_ENV");
            if (!file) return nullptr;
            return new TestServer(file);
        }();
        return server;
    }

    // A superuser's connection string to `database`, the server's certificate
    // checked as every desk's is by default (verify-full, against the tests' own).
    std::string conninfo(const std::string& database = "postgres") const {
        return "host=127.0.0.1 port=" + value("FRAMETICK_TEST_PG_PORT") + " user=frametick dbname=" + database +
               " sslrootcert=" + certs() + "/server.crt";
    }
    std::string port() const { return value("FRAMETICK_TEST_PG_PORT"); }
    std::string certs() const { return value("FRAMETICK_TEST_PG_CERTS"); }
    std::string dir() const { return value("FRAMETICK_TEST_PG_DIR"); }
    std::string bin() const { return value("FRAMETICK_TEST_PG_BIN"); }

    // Makes a new, empty database and returns its connection string.
    std::string freshDatabase() const {
        static std::atomic<int> made{0};
        const std::string name = "t_" + std::to_string(::getpid()) + "_" + std::to_string(made++);
        history::pq::Connection admin(conninfo());
        // Database names take no parameters; this one is made of digits and '_' only.
        admin.exec("DROP DATABASE IF EXISTS " + name);
        admin.exec("CREATE DATABASE " + name);
        return conninfo(name);
    }

    std::string value(const std::string& key) const {
        const auto found = values_.find(key);
        if (found == values_.end()) throw std::runtime_error("the test server's " + key + " is not known");
        return found->second;
    }

private:
    explicit TestServer(const std::string& file) {
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) {
            const auto equals = line.find('=');
            if (equals == std::string::npos) continue;
            std::string v = line.substr(equals + 1);
            if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'') v = v.substr(1, v.size() - 2);
            values_[line.substr(0, equals)] = v;
        }
    }
    std::map<std::string, std::string> values_;
};

// The server ctest started; throws where none was.
inline const TestServer& server() {
    const auto* s = TestServer::get();
    if (!s) throw std::runtime_error("no test server: run these through ctest, which starts one");
    return *s;
}

}  // namespace frametick::test
