// A build without libpq: a history on a server is refused in words, and the SQLite
// file works as ever.
#include "ServerHistory.h"

namespace frametick::history {

Opened openServerHistory(const std::string& conninfo, bool, int) {
    Opened opened;
    opened.messages.push_back(serverName(describeServer(conninfo)) +
                              " cannot be used: this build has no PostgreSQL support; readings are not recorded.");
    return opened;
}

std::string describeServer(const std::string& conninfo) {
    // Without libpq's parser: the address's host, port and database, never the rest
    // (a password may be among it).
    if (conninfo.find("://") != std::string::npos) {
        std::string shown = conninfo.substr(conninfo.find("://") + 3);
        shown = shown.substr(0, shown.find('?'));
        if (const auto at = shown.rfind('@'); at != std::string::npos) shown = shown.substr(at + 1);
        return shown;
    }
    std::string host, port, dbname;
    std::size_t at = 0;
    while (at < conninfo.size()) {
        const auto end = conninfo.find(' ', at);
        const std::string pair = conninfo.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? conninfo.size() : end + 1;
        const auto equals = pair.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = pair.substr(0, equals), value = pair.substr(equals + 1);
        if (key == "host") host = value;
        if (key == "port") port = value;
        if (key == "dbname") dbname = value;
    }
    return (host.empty() ? "localhost" : host) + (port.empty() ? "" : ":" + port) + "/" + dbname;
}

}  // namespace frametick::history
