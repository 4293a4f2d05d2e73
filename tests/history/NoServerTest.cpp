// A build without libpq: a history on a server is refused in words, and nothing of
// the connection string's password shows.

#include <gtest/gtest.h>

#include "history/OpenHistory.h"

namespace frametick::history {
namespace {

TEST(NoServer, AServerHistoryIsRefusedInWords) {
    Place place;
    place.server = "postgresql://ada:secret@db.example.com:5433/frametick?sslmode=verify-full";
    for (const bool forReading : {false, true}) {
        const auto opened = openHistory(place, forReading);
        EXPECT_FALSE(opened.store);
        ASSERT_EQ(opened.messages.size(), 1u);
        EXPECT_NE(opened.messages[0].find("this build has no PostgreSQL support"), std::string::npos) << opened.messages[0];
        EXPECT_NE(opened.messages[0].find("db.example.com:5433/frametick"), std::string::npos) << opened.messages[0];
        EXPECT_EQ(opened.messages[0].find("secret"), std::string::npos) << opened.messages[0];
    }
}

}  // namespace
}  // namespace frametick::history
