// Reading a scenario file: only a regular file, and only so much of it, so that a
// name that points at a device, a FIFO or a huge file gives an error at once instead
// of eating memory or waiting for ever. Standard C++ only, as on every platform.

#include <filesystem>
#include <fstream>

#include "Scenario.h"
#include "camera/PrintableText.h"

namespace frametick::virtualcam {
namespace {

namespace fs = std::filesystem;

std::string notRegular(fs::file_type type) {
    switch (type) {
    case fs::file_type::directory: return "is a directory, not a scenario file";
    case fs::file_type::character: return "is a character device, not a scenario file";
    case fs::file_type::block: return "is a block device, not a scenario file";
    case fs::file_type::fifo: return "is a FIFO, not a scenario file";
    case fs::file_type::socket: return "is a socket, not a scenario file";
    default: return "is not a regular file";
    }
}

std::string tooLarge() {
    return "is larger than a scenario file may be (at most " + std::to_string(scenario_limit::kFileBytes >> 20) +
           " MiB)";
}

}  // namespace

std::string readScenarioFile(const std::string& path) {
    const std::string name = printable(path);
    // Asked before opening: opening a FIFO with no writer would wait for one.
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error || !fs::exists(status))
        throw ScenarioError(name + ": cannot be opened" + (error ? ": " + error.message() : std::string()));
    if (!fs::is_regular_file(status)) throw ScenarioError(name + ": " + notRegular(status.type()));
    if (const auto size = fs::file_size(path, error); !error && size > scenario_limit::kFileBytes)
        throw ScenarioError(name + ": " + tooLarge());

    std::ifstream file(path, std::ios::binary);
    if (!file) throw ScenarioError(name + ": cannot be opened");
    // In pieces up to one byte past the limit: the file may have grown since it was measured.
    constexpr std::size_t kPiece = 1u << 16;
    std::string content;
    while (file && content.size() <= scenario_limit::kFileBytes) {
        const std::size_t had = content.size();
        content.resize(had + kPiece);
        file.read(content.data() + had, static_cast<std::streamsize>(kPiece));
        content.resize(had + static_cast<std::size_t>(file.gcount()));
    }
    if (file.bad()) throw ScenarioError(name + ": cannot be read");
    if (content.size() > scenario_limit::kFileBytes) throw ScenarioError(name + ": " + tooLarge());
    return content;
}

}  // namespace frametick::virtualcam
