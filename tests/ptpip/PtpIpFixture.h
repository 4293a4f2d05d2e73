#pragma once
// What the tests that read emulated bodies through the real libgphoto2 share:
// frametick-cli and the emulator run as child processes, with a HOME of their own
// (libgphoto2 writes its settings there), on free ports of 127.0.0.1, every wait
// bounded.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"

namespace frametick::ptpip::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

inline constexpr auto kStartTimeout = 10s;
inline constexpr auto kReadingTimeout = 30s;
// Long enough for a test, short enough that a leaked emulator goes away on its own.
inline constexpr const char* kEmulatorIdleTimeout = "--idle-timeout=30";

inline const std::vector<std::string> kGoodRun{
    "Initializing Canon EDSDK Ok!", "Getting Camera List...", "Camera Found...",        "Connecting to Camera",
    "Camera Connected...",          "Camera Session Closed",  "Camera Disconnected Ok", "Shutter Count Done!",
};
inline const std::vector<std::string> kSessionNotOpened{
    "Initializing Canon EDSDK Ok!", "Getting Camera List...", "Camera Found...",
    "Connecting to Camera",         "Camera Connected...",    "Camera Disconnected Ok",
};

// A scenario file: the virtual camera's own, or one of ours under "ptpip/".
inline std::string scenario(const std::string& name) {
    if (name.starts_with("ptpip/")) return std::string(FRAMETICK_PTPIP_SCENARIO_DIR) + "/" + name.substr(6);
    return std::string(FRAMETICK_SCENARIO_DIR) + "/" + name;
}

// A port nothing listens on: one the system just gave out and took back.
// A body file of tests/ptpip/bodies/.
inline std::string body(const std::string& name) { return std::string(FRAMETICK_PTPIP_BODY_DIR) + "/" + name; }

// The Nikon card body (nikon-d5300-card.json) with `changes` merged into its "body",
// as a file in `dir`: a hostile body of a test's own.
inline std::string nikonCardWith(const fs::path& dir, const char* changes) {
    std::ifstream in(body("nikon-d5300-card.json"));
    nlohmann::json file = nlohmann::json::parse(in);
    file["body"].merge_patch(nlohmann::json::parse(changes));
    const auto path = (dir / "hostile-body.json").string();
    std::ofstream(path) << file.dump();
    return path;
}

inline std::uint16_t freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

inline std::string ptpipPort(std::uint16_t port) {
    // The event channel goes to 15740 unless its port is given too.
    return "ptpip:127.0.0.1:" + std::to_string(port) + ":" + std::to_string(port);
}

class PtpIpReading : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "frametick-home-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        home_ = pattern;
    }
    void TearDown() override {
        emulator_.reset();
        std::error_code ignored;
        fs::remove_all(home_, ignored);
    }

    std::map<std::string, std::string> env() const { return {{"HOME", home_.string()}, {"LC_ALL", "C"}}; }

    // Starts the emulator on a port of its choosing; the port it listens on.
    std::uint16_t startEmulator(const std::string& scenarioFile, const std::vector<std::string>& extra = {}) {
        std::vector<std::string> argv{FRAMETICK_EMULATOR, "--scenario=" + scenarioFile, kEmulatorIdleTimeout};
        argv.insert(argv.end(), extra.begin(), extra.end());
        emulator_ = std::make_unique<ChildProcess>(argv, env());
        const auto line = emulator_->readLine(kStartTimeout);
        if (!line) {
            ADD_FAILURE() << "the emulator printed no port: " << emulator_->wait(1s).err;
            return 0;
        }
        return static_cast<std::uint16_t>(std::stoi(*line));
    }

    ChildProcess::Outcome runCli(const std::vector<std::string>& options,
                                 std::chrono::seconds wait = kReadingTimeout) {
        std::vector<std::string> argv{FRAMETICK_CLI};
        argv.insert(argv.end(), options.begin(), options.end());
        ChildProcess cli(argv, env());
        auto outcome = cli.wait(wait);
        EXPECT_TRUE(outcome.finished) << "frametick-cli did not finish in time";
        return outcome;
    }

    json readJson(const std::vector<std::string>& options, ChildProcess::Outcome* outcome = nullptr,
                  std::chrono::seconds wait = kReadingTimeout) {
        std::vector<std::string> args{"--json"};
        args.insert(args.end(), options.begin(), options.end());
        auto result = runCli(args, wait);
        if (outcome) *outcome = result;
        try {
            return json::parse(result.out);
        } catch (const json::exception& e) {
            ADD_FAILURE() << "no JSON: " << e.what() << "\nstdout: " << result.out << "\nstderr: " << result.err;
            return json::object();
        }
    }

    json readEmulated(const std::string& scenarioFile, ChildProcess::Outcome* outcome = nullptr) {
        const std::uint16_t port = startEmulator(scenarioFile);
        if (port == 0) return json::object();
        return readJson({"--port=" + ptpipPort(port)}, outcome);
    }

    fs::path home_;
    std::unique_ptr<ChildProcess> emulator_;
};

}  // namespace frametick::ptpip::testing
