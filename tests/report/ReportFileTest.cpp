// Writing a report's file when something else lies at its name or beside it: a link,
// a pipe, a device or a folder planted where the page or its temporary goes.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "report/ReportFile.h"

namespace frametick::app {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPage = "<!DOCTYPE html><title>report</title>\n";

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Gives the names in turn, then fresh ones.
TemporaryNamer namesInTurn(std::vector<std::string> names) {
    return [names = std::move(names), next = std::size_t{0}]() mutable {
        return next < names.size() ? names[next++] : ".fresh-" + std::to_string(next++);
    };
}

class ReportFile : public testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("frametick-report-file-" + std::to_string(::getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
        victim_ = root_ / "victim.txt";
        std::ofstream(victim_) << "keep me";
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path root_, victim_;
};

// Whatever is planted at the temporary's first names is neither written through nor
// waited on nor removed: the page takes the next free name, then its own.
TEST_F(ReportFile, ATakenTemporaryNameIsPassedOver) {
    struct Plant {
        const char* what;
        std::function<void(const fs::path&)> make;
        std::function<void(const fs::path&)> check;
    };
    const Plant plants[] = {
        {"a link to a file", [&](const fs::path& at) { fs::create_symlink(victim_, at); },
         [&](const fs::path& at) {
             EXPECT_TRUE(fs::is_symlink(at));
             EXPECT_EQ(slurp(victim_), "keep me");
         }},
        {"a link to nowhere", [&](const fs::path& at) { fs::create_symlink(root_ / "created-through-link", at); },
         [&](const fs::path& at) {
             EXPECT_TRUE(fs::is_symlink(at));
             EXPECT_FALSE(fs::exists(root_ / "created-through-link"));
         }},
        {"a pipe", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
         [](const fs::path& at) { EXPECT_TRUE(fs::is_fifo(at)); }},
        {"a file", [](const fs::path& at) { std::ofstream(at) << "planted"; },
         [](const fs::path& at) { EXPECT_EQ(slurp(at), "planted"); }},
        {"a folder", [](const fs::path& at) { fs::create_directory(at); },
         [](const fs::path& at) { EXPECT_TRUE(fs::is_directory(at)); }},
    };
    for (const auto& plant : plants) {
        SCOPED_TRACE(plant.what);
        const fs::path planted = root_ / ".planted.partial";
        plant.make(planted);
        const fs::path target = root_ / "page.html";
        const auto before = namesIn(root_);
        EXPECT_EQ(writeReportFile(target, kPage, namesInTurn({".planted.partial"})), "");
        EXPECT_EQ(slurp(target), kPage);
        plant.check(planted);
        // Nothing left behind but the page.
        auto after = namesIn(root_);
        after.erase("page.html");
        EXPECT_EQ(after, before);
        fs::remove_all(planted);
        fs::remove(target);
    }
}

TEST_F(ReportFile, EveryNameTakenEndsWithAReason) {
    ASSERT_EQ(::mkfifo((root_ / ".taken").c_str(), 0600), 0);
    const std::string error = writeReportFile(root_ / "page.html", kPage, [] { return std::string(".taken"); });
    EXPECT_NE(error.find("no free name"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(root_ / "page.html"));
}

// A target that is not a regular file is refused and left as it was; a regular
// file, or a link to one, is replaced by the page (the link's file untouched).
TEST_F(ReportFile, TargetsThatAreNotFilesAreRefused) {
    const fs::path target = root_ / "page.html";
    struct Case {
        const char* what;
        std::function<bool()> make;  // false: cannot be made here (a device needs root)
        bool refused;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"a pipe", [&] { return ::mkfifo(target.c_str(), 0600) == 0; }, true,
         [&] { EXPECT_TRUE(fs::is_fifo(fs::symlink_status(target))); }},
        {"a folder", [&] { return fs::create_directory(target); }, true,
         [&] { EXPECT_TRUE(fs::is_directory(fs::symlink_status(target))); }},
        {"a device", [&] { return ::mknod(target.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; }, true,
         [&] { EXPECT_TRUE(fs::is_character_file(fs::symlink_status(target))); }},
        {"a link to a device", [&] { fs::create_symlink("/dev/null", target); return true; }, true,
         [&] { EXPECT_EQ(fs::read_symlink(target), "/dev/null"); }},
        {"a file", [&] { std::ofstream(target) << "old page"; return true; }, false,
         [&] { EXPECT_EQ(slurp(target), kPage); }},
        {"a link to a file", [&] { fs::create_symlink(victim_, target); return true; }, false,
         [&] {
             EXPECT_FALSE(fs::is_symlink(target));
             EXPECT_EQ(slurp(target), kPage);
             EXPECT_EQ(slurp(victim_), "keep me");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.make()) {
            // CI runs as root and makes the device; elsewhere the case is skipped, loudly.
            if (::geteuid() == 0) ADD_FAILURE() << "could not make " << c.what << ": " << std::strerror(errno);
            else std::cout << "[  SKIPPED ] " << c.what << ": only root makes one\n";
            continue;
        }
        const auto before = namesIn(root_);
        const std::string error = writeReportFile(target, kPage);
        if (c.refused) {
            EXPECT_NE(error.find("is not a regular file"), std::string::npos) << error;
            EXPECT_EQ(namesIn(root_), before);
        } else {
            EXPECT_EQ(error, "");
        }
        c.check();
        fs::remove_all(target);
    }
}

TEST_F(ReportFile, AFolderThatIsNotThereSaysSo) {
    const std::string error = writeReportFile(root_ / "missing" / "page.html", kPage);
    EXPECT_EQ(error.rfind("cannot be created (", 0), 0u) << error;
    EXPECT_NE(error.find(std::generic_category().message(ENOENT)), std::string::npos) << error;
}

TEST(RandomTemporaryName, HiddenAndNotRepeated) {
    std::set<std::string> names;
    for (int i = 0; i < 100; ++i) {
        const std::string name = randomTemporaryName();
        EXPECT_TRUE(name.starts_with(".frametick-report-") && name.ends_with(".partial")) << name;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 100u);
}

}  // namespace
}  // namespace frametick::app
