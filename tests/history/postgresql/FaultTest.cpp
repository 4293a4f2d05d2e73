// The shared history against a faulty network, a busy or hostile server and hostile
// readings, one table of cases on the tests' real server, some through a proxy of
// the tests' own (fault-proxy.py, loopback only): each run must end within its
// statements' deadlines, and each reading must end either on the server or on the
// desk, said once.

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>

#include "../Readings.h"
#include "../TempFolder.h"
#include "DeskRun.h"
#include "TestServer.h"
#include "history/OpenHistory.h"
#include "keeping/WindowSharing.h"
#include "history/postgresql/PgSchema.h"

namespace frametick::history {
namespace {

using test::reading;
using test::server;
using test::TestServer;


// fault-proxy.py in a process of its own, between the desk and the server.
class FaultProxy {
public:
    FaultProxy(const std::string& mode, const std::filesystem::path& folder) : portFile_((folder / "proxy-port").string()) {
        const auto& portFile = portFile_;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::execlp("python3", "python3", FRAMETICK_FAULT_PROXY, server().port().c_str(), mode.c_str(), portFile.c_str(),
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        for (int tries = 0; tries < 200 && port_.empty(); ++tries) {
            std::ifstream in(portFile);
            std::getline(in, port_);
            if (port_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (port_.empty()) throw std::runtime_error("the fault proxy did not start");
    }
    ~FaultProxy() {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    // Every connection from now on: bytes taken and never passed on; or cut (RST).
    void stall() const { signal(SIGUSR1, "stalled"); }
    void reset() const { signal(SIGUSR2, "reset"); }
    const std::string& port() const { return port_; }

private:
    // Sends the signal and waits until the proxy says the fault holds.
    void signal(int number, const std::string& acknowledged) const {
        ::kill(pid_, number);
        for (int tries = 0; tries < 400 && !std::filesystem::exists(portFile_ + "." + acknowledged); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        if (!std::filesystem::exists(portFile_ + "." + acknowledged))
            ADD_FAILURE() << "the fault proxy never said it " << acknowledged;
    }
    std::string portFile_;
    pid_t pid_ = -1;
    std::string port_;
};

// `conninfo` with its port replaced by `port`'s.
std::string throughPort(std::string conninfo, const std::string& port) {
    const auto at = conninfo.find("port=") + 5;
    return conninfo.replace(at, conninfo.find(' ', at) - at, port);
}

// A port of 127.0.0.1 nobody listens on.
std::string closedPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    return std::to_string(ntohs(address.sin_port));
}

// One case's world: its own database, laid out, and what the case holds meanwhile.
struct Trial {
    std::string admin;  // the superuser's connection string to the case's database
    std::string desk;   // the desk's: the same, or through the proxy
    const FaultProxy* proxy = nullptr;
    std::optional<pq::Connection> held;  // another session, holding a lock through the run
    std::filesystem::path home;

    void exec(const std::string& sql) const { pq::Connection(admin).exec(sql); }
    void hold(std::initializer_list<std::string> statements) {
        held.emplace(admin);
        for (const auto& sql : statements) held->exec(sql);
    }
};

std::int64_t rowsOn(const std::string& conninfo) { return pq::Connection(conninfo).exec("SELECT count(*) FROM reading").integer(0, 0); }

// The rows on the server once a recorder's thread has had up to 10 s to record `rows`.
std::int64_t rowsOnceRecorded(const std::string& conninfo, std::int64_t rows) {
    for (int tries = 0; tries < 200; ++tries) {
        try {
            if (rowsOn(conninfo) == rows) break;
        } catch (const pq::Error&) {  // not laid out yet
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return rowsOn(conninfo);
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

Reading withTexts(std::string serial, std::string owner, std::string origin) {
    Reading r = reading(std::move(serial), 1);
    r.ownerName = std::move(owner);
    r.origin = std::move(origin);
    return r;
}

// A key of another desk's insert, made by hand: the body of reading("A", 1).
const std::string kInsertA1 = "INSERT INTO reading (make, model, serial, shutter_count, source, read_at, body)"
                              " VALUES ('NIKON CORPORATION', 'NIKON D850', 'A', 1, 'photo', 'x', E'D850\\tA')";
// The history's application id, which the layout's advisory lock is keyed by.
const std::string kLockKey = "1179929416";

struct Fault {
    const char* name;
    const char* proxy;  // fault-proxy.py's mode, or nullptr: straight to the server
    std::function<void(Trial&)> arrange;
    std::function<void(Trial&, std::size_t)> before;  // before reading i
    std::vector<Reading> readings;
    const char* said;  // said exactly once by the run ("" for nothing in particular)
    std::size_t waiting;
    std::int64_t onServer;
    // Readings the desk's own file holds: each is kept there before it is sent, and
    // stays (no longer waiting) once the server has it or refused it.
    std::size_t onDesk;
    std::function<void(const Trial&, const std::string& said)> check = {};
    int timeoutSeconds = 0;  // the reading's --timeout
};

const Fault kFaults[] = {
    {"route_lost_after_login", "pass", {},
     [](Trial& t, std::size_t i) { if (i == 1) t.proxy->stall(); },
     {reading("A", 1), reading("A", 2), reading("A", 3)}, "did not answer within 10 s", 2, 1, 3},
    {"route_lost_within_a_reading_deadline_of_3_s", "pass", {},
     [](Trial& t, std::size_t i) { if (i == 1) t.proxy->stall(); },
     {reading("A", 1), reading("A", 2)}, "did not answer within 3 s", 1, 1, 2, {}, 3},
    {"connection_reset_after_login", "pass", {},
     [](Trial& t, std::size_t i) { if (i == 1) t.proxy->reset(); },
     {reading("A", 1), reading("A", 2), reading("A", 3)}, "The reading was not recorded in", 2, 1, 3},
    {"tls_stripped_by_a_man_in_the_middle", "strip-tls", {}, {}, {reading("A", 1)},
     "server does not support SSL, but SSL was required", 1, 0, 1},
    {"server_that_never_answers", "stall-at-start", {}, {}, {reading("A", 1)}, "cannot be reached", 1, 0, 1},
    {"another_desks_open_insert_at_the_same_count", nullptr,
     [](Trial& t) { t.hold({"BEGIN", kInsertA1}); }, {},
     {reading("A", 1), reading("B", 1)}, "lock timeout", 2, 0, 2},
    {"table_locked_by_another_session", nullptr,
     [](Trial& t) { t.hold({"BEGIN", "LOCK TABLE reading IN ACCESS EXCLUSIVE MODE"}); }, {},
     {reading("A", 1)}, "lock timeout", 1, 0, 1},
    {"migration_lock_held_by_another_desk", nullptr,
     [](Trial& t) {
         t.exec("UPDATE frametick_layout SET version = 4");
         t.hold({"SELECT pg_advisory_lock(" + kLockKey + ")"});
     },
     {}, {reading("A", 1)}, "another desk held the layout's lock", 1, 0, 1},
    {"layout_of_a_newer_frametick", nullptr, [](Trial& t) {
         t.exec("UPDATE frametick_layout SET version = " + std::to_string(postgresql::kServerLayoutVersion + 1));
     }, {},
     {reading("A", 1)}, "laid out by a newer Frametick", 1, 0, 1},
    {"another_programs_table", nullptr,
     [](Trial& t) {
         t.exec("DROP TABLE frametick_layout");
         t.exec("DELETE FROM reading");
     },
     {}, {reading("A", 1)}, "not Frametick's", 1, 0, 1},
    {"read_only_session", nullptr,
     [](Trial& t) {
         const auto db = t.admin.substr(t.admin.find("dbname=") + 7, t.admin.find(' ', t.admin.find("dbname=")) - t.admin.find("dbname=") - 7);
         t.exec("ALTER DATABASE " + db + " SET default_transaction_read_only = on");
     },
     {}, {reading("A", 1)}, "read-only transaction", 1, 0, 1},
    {"row_the_server_refuses_as_data", nullptr,
     [](Trial& t) { t.exec("ALTER TABLE reading ADD CONSTRAINT no_poison CHECK (serial <> 'POISON')"); }, {},
     {reading("POISON", 1), reading("A", 1)}, "set aside on this desk", 0, 1, 2},
    {"count_past_32_bits", nullptr, {}, {}, {reading("A", 9'200'000'000'000'000'000ull), reading("A", 1)},
     "too large to be a count", 0, 1, 2},
    {"count_past_32_bits_while_the_server_is_away", nullptr, [](Trial& t) { t.desk = throughPort(t.desk, closedPort()); }, {},
     {reading("A", 9'200'000'000'000'000'000ull), reading("A", 1)}, "set aside on this desk", 1, 0, 2},
    {"texts_and_a_file_name_not_utf8", nullptr, {}, {},
     {withTexts("A", "\xff\xfe ok \xc0\xaf \xed\xa0\x80 \xf4\x90\x80\x80", "/photos/\xff.NEF")}, "", 0, 1, 1,
     [](const Trial& t, const std::string&) {
         const auto row = pq::Connection(t.admin).exec("SELECT owner_name, origin FROM reading");
         EXPECT_EQ(row.text(0, 0), "\xEF\xBF\xBD\xEF\xBF\xBD ok \xEF\xBF\xBD\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD "
                                   "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
         EXPECT_EQ(row.text(0, 1), "/photos/\xEF\xBF\xBD.NEF");
     }},
    {"text_past_the_bound", nullptr, {}, {}, {withTexts("A", std::string(4095, 'x') + "\xc3\xa9", "")}, "", 0, 1, 1,
     [](const Trial& t, const std::string&) {
         EXPECT_EQ(pq::Connection(t.admin).exec("SELECT owner_name FROM reading").text(0, 0), std::string(4095, 'x'));
     }},
    {"server_notice_with_terminal_controls", nullptr,
     [](Trial& t) {
         t.exec("CREATE FUNCTION noisy() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                " RAISE NOTICE E'\\x1b]0;owned\\x07\\nShutter Count: 999999'; RETURN NEW; END $$");
         t.exec("CREATE TRIGGER noisy BEFORE INSERT ON reading FOR EACH ROW EXECUTE FUNCTION noisy()");
     },
     {}, {reading("A", 1)}, "says: ", 0, 1, 1,
     [](const Trial&, const std::string& said) {
         EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;
         EXPECT_EQ(said.find('\x07'), std::string::npos) << said;
         EXPECT_EQ(said.find("\nShutter Count"), std::string::npos) << said;
     }},
    {"a_queued_reading_the_server_refuses_blocks_nothing", nullptr,
     [](Trial& t) {
         t.exec("ALTER TABLE reading ADD CONSTRAINT no_poison CHECK (serial <> 'POISON')");
         auto desk = SqliteStore::open(t.home / ".local/share/frametick/history.sqlite");
         auto& file = static_cast<SqliteStore&>(*desk.store);
         ASSERT_EQ(file.keepToSend(reading("POISON", 1)), "");
         ASSERT_EQ(file.keepToSend(reading("A", 1)), "");
     },
     {}, {reading("B", 1)}, "is not sent again", 0, 2, 3},
};

class Faults : public ::testing::TestWithParam<Fault> {};

TEST_P(Faults, EachReadingEndsOnTheServerOrOnTheDeskWithinTheDeadline) {
    const Fault& fault = GetParam();
    test::TempFolder folder;
    Trial trial;
    trial.admin = server().freshDatabase();
    trial.home = folder.path() / "home";
    Place place;
    place.server = trial.admin;
    ASSERT_TRUE(openHistory(place, false).store);  // laid out
    std::optional<FaultProxy> proxy;
    trial.desk = trial.admin;
    if (fault.proxy) {
        proxy.emplace(fault.proxy, folder.path());
        trial.proxy = &*proxy;
        trial.desk = throughPort(trial.desk, proxy->port());
    }
    if (fault.arrange) fault.arrange(trial);
    const Desk desk{trial.home.string(), trial.desk, fault.timeoutSeconds};
    const auto start = std::chrono::steady_clock::now();
    const std::string said = desk.run(fault.readings, [&](std::size_t i) {
        if (fault.before) fault.before(trial, i);
    });
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // No wait for ever: at most a connection's and a statement's deadline, and the
    // migration lock's, with room for a loaded machine.
    EXPECT_LT(seconds, 40.0) << said;
    if (*fault.said) {
        EXPECT_EQ(occurrences(said, fault.said), 1u) << said;
    }
    trial.held.reset();
    proxy.reset();
    EXPECT_EQ(desk.waiting(), fault.waiting) << said;
    EXPECT_EQ(rowsOn(trial.admin), fault.onServer) << said;
    EXPECT_EQ(desk.kept(), fault.onDesk) << said;
    if (fault.check) fault.check(trial, said);
}

// The windows' recorder hands each reading to a thread of its own: the window goes
// on at once while the server is stalled, and the reading still ends on the desk
// when the window closes.
TEST(WindowRecording, NeverWaitsOnAStalledServer) {
    test::TempFolder folder;
    const auto admin = server().freshDatabase();
    FaultProxy proxy("pass", folder.path());
    const Desk desk{(folder.path() / "home").string(), throughPort(admin, proxy.port())};
    std::ostringstream err;
    {
        FixedEnvironment environment({{"FRAMETICK_HISTORY", desk.conninfo}, {"HOME", desk.home}});
        app::HistorySession session(app::HistoryOptions{}, environment, err);
        app::WindowRecorder recording(session, "usb");
        const auto record = recording.recorder();
        Reading first = reading("A", 1);
        record(first);
        ASSERT_EQ(rowsOnceRecorded(admin, 1), 1);
        proxy.stall();
        const auto start = std::chrono::steady_clock::now();
        Reading second = reading("A", 2);
        record(second);
        // A statement waits up to 10 s; the window's thread not at all.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
    }  // the window closed: what was still to be recorded is, within its deadline
    EXPECT_NE(err.str().find("did not answer within 10 s"), std::string::npos) << err.str();
    EXPECT_EQ(desk.waiting(), 1u) << err.str();
    EXPECT_EQ(rowsOn(admin), 1);
}

// The line under a window's fields asks the history for the body's pace on the
// window's own thread: it never opens a server there. Before the recorder's thread has
// reached the server the line shows no pace, at once, however stalled the server;
// once it has, the pace of the body's readings on the server.
TEST(WindowPace, NeverOpensTheServerOnTheWindowsThread) {
    test::TempFolder folder;
    const auto admin = server().freshDatabase();
    std::ostringstream err;
    {
        FaultProxy proxy("pass", folder.path());
        proxy.stall();
        const Desk desk{(folder.path() / "stalled").string(), throughPort(admin, proxy.port())};
        FixedEnvironment environment({{"FRAMETICK_HISTORY", desk.conninfo}, {"HOME", desk.home}});
        app::HistorySession session(app::HistoryOptions{}, environment, err);
        app::WindowSharing sharing(session, err);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(sharing.bodyPace(reading("A", 1000, "2026-01-01T10:00:00Z")), "");
        // Opening the server would wait out its 10 s connection deadline.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
    }
    const Desk desk{(folder.path() / "home").string(), admin};
    FixedEnvironment environment({{"FRAMETICK_HISTORY", desk.conninfo}, {"HOME", desk.home}});
    app::HistorySession session(app::HistoryOptions{}, environment, err);
    app::WindowSharing sharing(session, err);
    app::WindowRecorder recording(session, "usb");
    const auto record = recording.recorder();
    Reading first = reading("A", 1000, "2026-01-01T10:00:00Z");
    record(first);
    ASSERT_EQ(rowsOnceRecorded(admin, 1), 1);
    // The recorder's thread reached the server: thirty days and 3,000 shots later, the
    // reading shown counted in, the line has the body's pace.
    const auto pace = sharing.bodyPace(reading("A", 4000, "2026-01-31T10:00:00Z"));
    EXPECT_NE(pace.find("shots a month"), std::string::npos) << pace << err.str();
}

// frametick-cli killed while its reading's INSERT waits on the server (a table
// another session locked): the reading was kept on the desk before it was sent, and
// waits there for the next run.
TEST(KilledDesk, AReadingKilledMidStatementWaitsOnTheDesk) {
    test::TempFolder folder;
    const auto admin = server().freshDatabase();
    Place place;
    place.server = admin;
    ASSERT_TRUE(openHistory(place, false).store);
    pq::Connection held(admin);
    held.exec("BEGIN");
    held.exec("LOCK TABLE reading IN ACCESS EXCLUSIVE MODE");
    const auto home = folder.path() / "home";
    const pid_t cli = ::fork();
    if (cli == 0) {
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("FRAMETICK_HISTORY", admin.c_str(), 1);
        ::unsetenv("XDG_DATA_HOME");
        ::unsetenv("XDG_CONFIG_HOME");
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        ::execl(FRAMETICK_CLI, "frametick-cli", "--virtual-camera", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    bool waiting = false;
    for (int tries = 0; tries < 200 && !waiting; ++tries) {
        waiting = pq::Connection(admin)
                      .exec("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND application_name = 'frametick'")
                      .integer(0, 0) > 0;
        if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ::kill(cli, SIGKILL);
    ::waitpid(cli, nullptr, 0);
    ASSERT_TRUE(waiting) << "frametick-cli never waited on the lock";
    held.exec("ROLLBACK");
    const Desk desk{home.string(), admin};
    EXPECT_EQ(desk.waiting(), 1u);
    EXPECT_EQ(rowsOn(admin), 0);
}

INSTANTIATE_TEST_SUITE_P(Network, Faults, ::testing::ValuesIn(kFaults), [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace frametick::history
