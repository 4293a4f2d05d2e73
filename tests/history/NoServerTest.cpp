// A build without libpq: a history on a server is refused in words, and nothing of
// the connection string's password shows.

#include <gtest/gtest.h>

#include "history/OpenHistory.h"

namespace frametick::history {
namespace {

TEST(NoServer, AServerHistoryIsRefusedInWords) {
    for (const char* server : {"postgresql://ada:secret@db.example.com:5433/frametick?sslmode=verify-full",
                               "host=db.example.com password=secret port=5433 dbname=frametick"}) {
        for (const bool forReading : {false, true}) {
            Place place;
            place.server = server;
            const auto opened = openHistory(place, forReading);
            EXPECT_FALSE(opened.store);
            ASSERT_EQ(opened.messages.size(), 1u);
            const std::string& said = opened.messages[0];
            EXPECT_NE(said.find("this build has no PostgreSQL support"), std::string::npos) << said;
            EXPECT_NE(said.find("db.example.com:5433/frametick"), std::string::npos) << said;
            EXPECT_EQ(said.find("secret"), std::string::npos) << said;
        }
    }
}

}  // namespace
}  // namespace frametick::history
