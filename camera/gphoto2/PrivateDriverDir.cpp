#include "PrivateDriverDir.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

namespace frametick::gphoto2 {

std::string cameraDriverDir() {
    if (const char* env = std::getenv("CAMLIBS"); env && *env) return env;
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return FRAMETICK_PTP2_BUILD_DIR;
    if (program.string().starts_with(FRAMETICK_BUILD_DIR "/")) return FRAMETICK_PTP2_BUILD_DIR;
    return (program.parent_path() / FRAMETICK_PTP2_RELATIVE_DIR).lexically_normal().string();
}

std::string portDriverDir() {
    if (const char* env = std::getenv("IOLIBS"); env && *env) return env;
    return FRAMETICK_PORT_DRIVER_DIR;
}

std::optional<PrivateDriverDir> PrivateDriverDir::create(const std::string& driverDir,
                                                         const std::string& driverFile, std::string& error) {
    const std::string target = driverDir + "/" + driverFile;
    if (::access(target.c_str(), R_OK) != 0) {
        error = "the camera driver " + target + " cannot be read: " + std::strerror(errno);
        return std::nullopt;
    }
    std::string base = "/tmp";
    if (const char* env = std::getenv("TMPDIR"); env && *env) base = env;
    std::string pattern = base + "/frametick-camlibs-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) {
        error = "cannot make a folder in " + base + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::string dir(name.data());
    std::string link = dir + "/" + driverFile;
    if (::symlink(target.c_str(), link.c_str()) != 0) {
        error = "cannot link " + target + " into " + dir + ": " + std::strerror(errno);
        ::rmdir(dir.c_str());
        return std::nullopt;
    }
    return PrivateDriverDir(std::move(dir), std::move(link));
}

PrivateDriverDir::PrivateDriverDir(PrivateDriverDir&& other) noexcept
    : dir_(std::exchange(other.dir_, {})), link_(std::exchange(other.link_, {})) {}

PrivateDriverDir& PrivateDriverDir::operator=(PrivateDriverDir&& other) noexcept {
    if (this != &other) {
        remove();
        dir_ = std::exchange(other.dir_, {});
        link_ = std::exchange(other.link_, {});
    }
    return *this;
}

PrivateDriverDir::~PrivateDriverDir() { remove(); }

void PrivateDriverDir::remove() noexcept {
    if (!link_.empty()) ::unlink(link_.c_str());
    if (!dir_.empty()) ::rmdir(dir_.c_str());
    link_.clear();
    dir_.clear();
}

}  // namespace frametick::gphoto2
