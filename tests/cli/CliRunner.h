#pragma once
// Runs the command-line reader as a child process and collects what it printed.

#include <string>
#include <vector>

namespace frametick::test {

struct CliResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

CliResult runCli(const std::vector<std::string>& args);
// The same, run through `wrapper` (a command that runs the rest, as setpriv does).
CliResult runCli(const std::vector<std::string>& wrapper, const std::vector<std::string>& args);

// Lines of a text, without their line ends.
std::vector<std::string> lines(const std::string& text);

}  // namespace frametick::test
