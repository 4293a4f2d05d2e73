// A build without libpq: a history on a server is refused in words, and the SQLite
// file works as ever.
#include "ServerHistory.h"

namespace frametick::history {

Opened openServerHistory(const std::string& conninfo, bool) {
    Opened opened;
    opened.messages.push_back(serverName(describeServer(conninfo)) +
                              " cannot be used: this build has no PostgreSQL support; readings are not recorded.");
    return opened;
}

std::string describeServer(const std::string& conninfo) {
    // Without libpq's parser, the address is shown up to its query and never with a
    // user's password: what follows the last '@' only.
    std::string shown = conninfo.substr(0, conninfo.find('?'));
    if (const auto at = shown.rfind('@'); at != std::string::npos) shown = shown.substr(at + 1);
    if (const auto scheme = shown.find("://"); scheme != std::string::npos) shown = shown.substr(scheme + 3);
    return shown;
}

}  // namespace frametick::history
