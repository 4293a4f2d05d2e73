#pragma once
// The options every entry shares for choosing the camera SDK: the platform's real
// one (optionally at one port) or the virtual camera (built-in, or a scenario file).

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "OptionRows.h"
#include "camera/CameraBackend.h"

namespace frametick::app {

inline constexpr int kDefaultTimeoutSeconds = 60;
inline constexpr int kMaxTimeoutSeconds = 86400;

struct BackendChoice {
    bool virtualCamera = false;
    std::string scenarioFile;  // empty: the built-in scenario
    std::string port;
    // Let the camera library write its own log lines to standard error (--trace).
    bool libraryLog = false;
    // How long one reading of a real camera may take before it gives up (--timeout).
    int timeoutSeconds = kDefaultTimeoutSeconds;
};

// True when `arg` is one of the backend options (then it is taken into `choice`, or
// `error` says what is wrong with it); false for any other argument.
bool takeBackendOption(std::string_view arg, BackendChoice& choice, std::string& error);

// The same from argv[i], where an option may take the next argument as its value
// (--timeout SECONDS): how many arguments were taken, 0 for any other argument.
int takeBackendOption(int argc, char** argv, int i, BackendChoice& choice, std::string& error);

// A peer that closes its end (a camera dropped off the network) makes a write fail
// with EPIPE instead of killing the program; every entry calls this first.
void ignoreBrokenPipes();

// Throws virtualcam::ScenarioError for a bad scenario file; nullptr when the real
// SDK was asked for and this platform has none.
std::unique_ptr<CameraBackend> makeBackend(const BackendChoice& choice);

// makeBackend with nothing thrown: a backend, or the error that kept it from being
// made (a bad scenario file is the user's to fix; anything else, even running out of
// memory, is reported as what it is).
struct MadeBackend {
    std::unique_ptr<CameraBackend> backend;  // nullptr also where the platform has no SDK
    std::string error;                       // empty when nothing failed
    bool usageError = false;                 // the error is in what the user gave
};
MadeBackend makeBackendReporting(const BackendChoice& choice) noexcept;

// These options as --help shows them, and the lines it prints for them.
std::span<const OptionRow> backendOptionRows();
std::string backendOptionsHelp();

}  // namespace frametick::app
