/*
 * Starts a program with its output and error on two pipes and collects what it writes under time
 * limits. The constructor forks and keeps the read ends; readLine() and wait() both drive pump(),
 * which appends whatever arrives to outText_ and errText_ and closes a pipe at its end. A pid_
 * above zero means a child not yet reaped, and kill() and wait() set it to -1 once it is. Text is
 * kept after the pipes close, so lines can still be read from it.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace frametick::ptpip::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Resetting to -1 makes a second call harmless and marks the pipe as ended for pump() and wait().
void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env) {
    if (argv.empty()) throw std::runtime_error("no program to start");
    std::array<int, 2> outPipe{-1, -1};
    std::array<int, 2> errPipe{-1, -1};
    // Close-on-exec drops the original pipe ends in the started program; the copies dup2 makes do
    // not carry the flag and survive.
    if (::pipe2(outPipe.data(), O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    if (::pipe2(errPipe.data(), O_CLOEXEC) != 0) {
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        throw std::runtime_error("pipe failed");
    }

    // Everything the child needs is made before fork: it only calls exec-safe functions.
    std::map<std::string, std::string> merged;
    // Splitting at the first '=' keeps later ones in the value: "A=b=c" gives key A and value
    // "b=c".
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const auto eq = entry.find('=');
        if (eq != std::string::npos) merged[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [key, value] : env) merged[key] = value;
    std::vector<std::string> envStrings;
    for (const auto& [key, value] : merged) envStrings.push_back(key + "=" + value);
    std::vector<char*> envp;
    // These pointers lead into envStrings, so it must not change from here until exec.
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    // A copy, because execve wants writable char pointers and argv is const.
    std::vector<std::string> args(argv);
    std::vector<char*> argp;
    for (auto& s : args) argp.push_back(s.data());
    argp.push_back(nullptr);

    pid_ = ::fork();
    if (pid_ < 0) {
        for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) ::close(fd);
        throw std::runtime_error("fork failed");
    }
    // The child never leaves this block. A failed exec ends it with status 127, which wait()
    // reports as the exit code.
    if (pid_ == 0) {
        const int devNull = ::open("/dev/null", O_RDONLY);
        if (devNull >= 0) ::dup2(devNull, STDIN_FILENO);
        ::dup2(outPipe[1], STDOUT_FILENO);
        ::dup2(errPipe[1], STDERR_FILENO);
        ::execve(argp[0], argp.data(), envp.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    // With the parent's write ends closed, end of file can arrive once the child side has let go
    // of its own.
    out_ = outPipe[0];
    err_ = errPipe[0];
}

ChildProcess::~ChildProcess() {
    kill();
    closeFd(out_);
    closeFd(err_);
}

void ChildProcess::kill() {
    // The guard also matters for the system call below: a pid of -1 or 0 would signal many
    // processes, not one.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    // Reaping avoids a zombie; a wait interrupted by a signal is taken up again.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

// Reads what is there until the deadline or both pipes close; false at the deadline.
bool ChildProcess::pump(Clock::time_point deadline) {
    std::array<char, 4096> buffer{};
    std::vector<pollfd> fds;
    if (out_ >= 0) fds.push_back({out_, POLLIN, 0});
    if (err_ >= 0) fds.push_back({err_, POLLIN, 0});
    // With both pipes closed there is nothing to wait for, so callers test the descriptors
    // themselves to end their loops.
    if (fds.empty()) return true;
    // Cut to whole milliseconds, so 0.6 ms left counts as the deadline reached.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(left));
    // After an interruption or an empty poll no revents are set, so nothing is read and the caller
    // comes back with the same deadline.
    if (ready < 0 && errno != EINTR) return false;
    for (const auto& p : fds) {
        // A hang-up is read too: bytes may still be in the pipe, and only a read of 0 shows that
        // it is drained.
        if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const ssize_t n = ::read(p.fd, buffer.data(), buffer.size());
        std::string& text = p.fd == out_ ? outText_ : errText_;
        if (n > 0) {
            text.append(buffer.data(), static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            closeFd(p.fd == out_ ? out_ : err_);
        }
    }
    return true;
}

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (true) {
        // Searched before out_ is tested, so lines already buffered are returned even after the
        // pipe has closed. A last line without a newline is never returned.
        const auto eol = outText_.find('\n', lineRead_);
        if (eol != std::string::npos) {
            std::string line = outText_.substr(lineRead_, eol - lineRead_);
            lineRead_ = eol + 1;
            return line;
        }
        if (out_ < 0 || !pump(deadline)) return std::nullopt;
    }
}

// Both pipes are drained together, since a child blocked on a full error pipe would never end. A
// child already reaped gives finished false and exitCode -1.
ChildProcess::Outcome ChildProcess::wait(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    Outcome outcome;
    bool inTime = true;
    while ((out_ >= 0 || err_ >= 0) && inTime) inTime = pump(deadline);
    if (!inTime) {
        kill();
    } else if (pid_ > 0) {
        // Output closed; the exit follows at once, but is bounded all the same.
        int status = 0;
        while (true) {
            const pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                pid_ = -1;
                outcome.finished = true;
                // A child ended by a signal has no exit status and gives -1.
                outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                break;
            }
            if (Clock::now() >= deadline) {
                kill();
                break;
            }
            ::usleep(1000);
        }
    }
    // The whole output since the start, including lines readLine() has already handed out.
    outcome.out = outText_;
    outcome.err = errText_;
    return outcome;
}

}  // namespace frametick::ptpip::testing
