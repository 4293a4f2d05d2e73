/*
 * Runs the command-line reader through the shell and hands back its exit status and both output
 * streams. Each call builds one quoted command line, sends the streams to files in a temporary
 * directory, reads them once the child has ended, then deletes the directory.
 */
#include "CliRunner.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace frametick::test {
namespace {

// Closes the quote, adds an escaped one and reopens: it's becomes 'it'\''s', so the shell expands
// nothing inside an argument.
std::string quoted(const std::string& arg) {
    std::string q = "'";
    for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string slurp(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

}  // namespace

CliResult runCli(const std::vector<std::string>& args) { return runCli({}, args); }

CliResult runCli(const std::vector<std::string>& wrapper, const std::vector<std::string>& args) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("frametick-cli-test-" + std::to_string(::getpid()) + "-" + std::to_string(std::rand()));
    std::filesystem::create_directories(dir);
    // A reader that hangs fails its test instead of stopping the run.
    std::string command = "timeout 120";
    for (const auto& arg : wrapper) command += " " + quoted(arg);
    command += " " + quoted(FRAMETICK_CLI);
    for (const auto& arg : args) command += " " + quoted(arg);
    command += " </dev/null >" + quoted((dir / "out").string()) + " 2>" + quoted((dir / "err").string());

    CliResult result;
    const int status = std::system(command.c_str());
    // -1 means the shell itself did not exit normally. A run cut off by timeout gives 124, which
    // differs from the 0, 1 and 2 the tests expect.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = slurp(dir / "out");
    result.err = slurp(dir / "err");
    std::filesystem::remove_all(dir);
    return result;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

}  // namespace frametick::test
