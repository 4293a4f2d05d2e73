#pragma once
// A fresh folder per test, removed afterwards (made writable again first).

#ifdef _WIN32
#include <process.h>
#define FRAMETICK_TEST_PID _getpid
#else
#include <unistd.h>
#define FRAMETICK_TEST_PID getpid
#endif

#include <atomic>
#include <filesystem>
#include <string>

namespace frametick::test {

class TempFolder {
public:
    TempFolder() {
        static std::atomic<int> serial{0};
        path_ = std::filesystem::temp_directory_path() /
                ("frametick-history-test-" + std::to_string(FRAMETICK_TEST_PID()) + "-" + std::to_string(serial++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code error;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, error);
        std::filesystem::remove_all(path_, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace frametick::test
