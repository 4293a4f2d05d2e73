#include "PhotoFiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace frametick::app {
namespace {

namespace fs = std::filesystem;

void walkFolder(const fs::path& root, PhotoFiles& out) {
    std::vector<fs::path> found;
    std::vector<fs::path> folders{root};  // still to read: a stack, not recursion, however deep the tree
    while (!folders.empty()) {
        const fs::path folder = std::move(folders.back());
        folders.pop_back();
        std::error_code error;
        fs::directory_iterator it(folder, error);
        const fs::directory_iterator end;
        for (; !error && it != end; it.increment(error)) {
            std::error_code typeError;
            // A link to a file is read; a link to a folder is not followed, so a loop of
            // links cannot trap the walk.
            if (it->is_symlink(typeError) ? false : it->is_directory(typeError))
                folders.push_back(it->path());
            else if (it->is_regular_file(typeError))
                found.push_back(it->path());
        }
        // An unreadable folder is said, and the walk goes on with the others.
        if (error) out.skipped.push_back(folder.string() + ": the folder could not be read (" + error.message() + ")");
    }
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
