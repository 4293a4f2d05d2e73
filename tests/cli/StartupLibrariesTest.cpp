// Which shared libraries a run maps (ld.so's own list, LD_DEBUG=files): each of the
// large ones only where the run uses it; a photo reader or a libgphoto2 that cannot
// be loaded is said so.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CliRunner.h"

namespace frametick::test {
namespace {

namespace fs = std::filesystem;
const fs::path kPhoto = fs::path(FRAMETICK_PHOTO_FIXTURES) / "exiv2-nikon-d70.jpg";

struct StartupCase {
    const char* name;
    std::vector<std::string> args;  // "PHOTO" stands for the photo
    std::vector<std::string> mapped;
    std::vector<std::string> notMapped;
};

void PrintTo(const StartupCase& c, std::ostream* os) { *os << c.name; }

const std::vector<std::string> kCameraLibraries{"libgphoto2.so", "libgphoto2_port.so", "libltdl.so", "libexif.so"};
const std::vector<std::string> kPhotoLibraries{"photo-reader.so", "libexiv2.so", "libexpat.so"};

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const StartupCase kCases[] = {
    {"Version", {"--version"}, {}, joined(joined(kCameraLibraries, kPhotoLibraries), {"libpq.so"})},
    {"OnePhoto", {"--no-history", "--photo", "PHOTO", "--json"}, kPhotoLibraries,
     joined(kCameraLibraries, {"libpq.so"})},
#ifdef FRAMETICK_CLI_HAS_GPHOTO2
    {"NoCamera", {"--no-history", "--json"}, {"libgphoto2.so", "libgphoto2_port.so"},
     joined(kPhotoLibraries, {"libpq.so"})},
#else  // a build without the camera backend looks for no camera
    {"NoCamera", {"--no-history", "--json"}, {}, joined(joined(kCameraLibraries, kPhotoLibraries), {"libpq.so"})},
#endif
};

class StartupLibraries : public testing::TestWithParam<StartupCase> {};

TEST_P(StartupLibraries, MapsOnlyWhatTheRunUses) {
    if (!fs::exists(kPhoto)) GTEST_SKIP() << kPhoto << " is missing: fetch it with scripts/fetch-photo-fixtures.sh";
    std::vector<std::string> args = GetParam().args;
    for (auto& arg : args)
        if (arg == "PHOTO") arg = kPhoto.string();
    const auto result = runCli({"env", "LD_DEBUG=files"}, args);
    // "file=libexiv2.so.27 [1];  needed by ..." or "file=/.../photo-reader.so [1];  dynamically loaded by ..."
    const auto mapped = [&](const std::string& library) {
        std::istringstream in(result.err);
        for (std::string line; std::getline(in, line);) {
            const auto at = line.find("file=");
            if (at == std::string::npos || line.find(';', at) == std::string::npos) continue;
            const std::string file = line.substr(at + 5, line.find_first_of(" ;", at) - at - 5);
            if (fs::path(file).filename().string().starts_with(library)) return true;
        }
        return false;
    };
    for (const auto& library : GetParam().mapped) EXPECT_TRUE(mapped(library)) << library << " not mapped";
    for (const auto& library : GetParam().notMapped) EXPECT_FALSE(mapped(library)) << library << " mapped";
}

INSTANTIATE_TEST_SUITE_P(Runs, StartupLibraries, testing::ValuesIn(kCases),
                         [](const auto& run) { return std::string(run.param.name); });

// A program installed without its photo reader (or with one it cannot load) reads no
// photo and says why; it neither crashes nor looks for the module anywhere else.
TEST(PhotoReaderModule, OneThatCannotBeLoadedIsTheReadingsNote) {
    if (!fs::exists(kPhoto)) GTEST_SKIP() << kPhoto << " is missing: fetch it with scripts/fetch-photo-fixtures.sh";
    const fs::path root = fs::temp_directory_path() / ("frametick-startup-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "bin");
    fs::create_directories(root / "lib" / "frametick");
    fs::copy_file(FRAMETICK_CLI, root / "bin" / "frametick-cli");
    struct Case {
        const char* name;
        const char* module;  // what stands where the module should be; nullptr: nothing
        const char* says;
    };
    const Case kModules[] = {
        {"missing", nullptr, "No such file"},
        {"not a library", "not an ELF file", "could not be loaded"},
    };
    for (const auto& c : kModules) {
        SCOPED_TRACE(c.name);
        const fs::path module = root / "lib" / "frametick" / "photo-reader.so";
        fs::remove(module);
        if (c.module) std::ofstream(module) << c.module;
        const fs::path out = root / "out";
        const std::string command = "timeout 60 '" + (root / "bin" / "frametick-cli").string() +
                                    "' --no-history --photo '" + kPhoto.string() + "' --json >'" + out.string() +
                                    "' 2>/dev/null </dev/null";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        std::ifstream in(out);
        const auto reading = nlohmann::json::parse(in, nullptr, false);
        ASSERT_TRUE(reading.is_object());
        EXPECT_TRUE(reading["shutter_count"].is_null());
        const std::string note = reading["note"].is_string() ? reading["note"].get<std::string>() : "";
        EXPECT_NE(note.find("The photo reader (" + module.lexically_normal().string() + ") could not be loaded"),
                  std::string::npos)
            << note;
        EXPECT_NE(note.find(c.says), std::string::npos) << note;
    }
    fs::remove_all(root);
}

#ifdef FRAMETICK_CLI_HAS_GPHOTO2
// libgphoto2 is loaded at the first camera: where what the loader finds is no library,
// the reading and the camera list end saying which library and what to install.
TEST(Libgphoto2AtRunTime, OneThatCannotBeLoadedIsSaid) {
    const fs::path dir = fs::temp_directory_path() / ("frametick-no-gphoto2-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "libgphoto2.so.6") << "not an ELF file";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--no-history", "--json"}, std::vector<std::string>{"--list-cameras"}}) {
        SCOPED_TRACE(args.back());
        const auto result = runCli({"env", "LD_LIBRARY_PATH=" + dir.string()}, args);
        EXPECT_EQ(result.exitCode, 1);
        const std::string said = "libgphoto2 (libgphoto2.so.6) could not be loaded: " + (dir / "libgphoto2.so.6").string();
        EXPECT_NE(result.err.find(said), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("install libgphoto2-6 to read a camera"), std::string::npos) << result.err;
    }
    fs::remove_all(dir);
}
#endif

}  // namespace
}  // namespace frametick::test
