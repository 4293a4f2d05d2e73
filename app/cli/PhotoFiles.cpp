#include "PhotoFiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace frametick::app {
namespace {

namespace fs = std::filesystem;

void walkFolder(const fs::path& folder, PhotoFiles& out) {
    std::vector<fs::path> found;
    std::error_code error;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    const fs::recursive_directory_iterator end;
    for (; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        // Follows a link to a file (the file is read), never one to a folder (the
        // iterator does not descend into it).
        if (it->is_regular_file(typeError)) found.push_back(it->path());
    }
    if (error) out.skipped.push_back(folder.string() + ": the folder could not be read to its end (" + error.message() + ")");
    std::sort(found.begin(), found.end());
    for (auto& path : found) out.files.push_back({path.string(), true});
}

}  // namespace

PhotoFiles listPhotoFiles(const std::vector<std::string>& paths) {
    PhotoFiles out;
    for (const auto& name : paths) {
        std::error_code error;
        const auto status = fs::status(name, error);
        if (!fs::exists(status)) {
            out.missing.push_back(name);
        } else if (fs::is_directory(status)) {
            walkFolder(name, out);
        } else {
            // A named file is read whatever it holds: the reader says what is wrong with it.
            out.files.push_back({name, fs::is_regular_file(status)});
        }
    }
    return out;
}

}  // namespace frametick::app
