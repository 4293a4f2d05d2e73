#pragma once
// The options every entry shares for choosing the camera SDK: the platform's real
// one (optionally at one port) or the virtual camera (built-in, or a scenario file).

#include <memory>
#include <string>
#include <string_view>

#include "camera/CameraBackend.h"

namespace frametick::app {

struct BackendChoice {
    bool virtualCamera = false;
    std::string scenarioFile;  // empty: the built-in scenario
    std::string port;
};

// True when `arg` is one of the backend options (then it is taken into `choice`, or
// `error` says what is wrong with it); false for any other argument.
bool takeBackendOption(std::string_view arg, BackendChoice& choice, std::string& error);

// Throws virtualcam::ScenarioError for a bad scenario file; nullptr when the real
// SDK was asked for and this platform has none.
std::unique_ptr<CameraBackend> makeBackend(const BackendChoice& choice);

// The lines of --help that describe these options.
std::string_view backendOptionsHelp();

}  // namespace frametick::app
