#pragma once
// A child process for tests: its standard output and error captured, every wait
// bounded, and killed when its owner goes, whatever path the test took.

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace frametick::ptpip::testing {

class ChildProcess {
public:
    // Starts `argv[0]` with `argv`, the environment plus `env` (which overrides).
    // Throws std::runtime_error when it cannot be started.
    ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The first line of standard output, waiting at most `timeout`.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);

    struct Outcome {
        bool finished = false;  // false: killed at the deadline
        int exitCode = -1;
        std::string out;
        std::string err;
    };
    // Collects output until the child ends, killing it after `timeout`.
    Outcome wait(std::chrono::milliseconds timeout);

    void kill();

private:
    bool pump(std::chrono::steady_clock::time_point deadline);

    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string outText_;
    std::string errText_;
    std::size_t lineRead_ = 0;
};

}  // namespace frametick::ptpip::testing
