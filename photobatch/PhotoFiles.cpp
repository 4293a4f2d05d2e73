#include "photobatch/PhotoFiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "photo/PhotoReading.h"

namespace frametick::app {
namespace {

namespace fs = std::filesystem;

constexpr char kLinkLoop[] = "This is a link that leads round in a loop, so it was not opened.";
constexpr char kLinkToNothing[] = "This is a link to nothing, so it was not opened.";

struct Found {
    fs::path path;
    std::string note;
};

// What a name in a folder is, when it is neither a folder nor a regular file.
std::string noteFor(const fs::directory_entry& entry) {
    std::error_code error;
    const fs::file_status target = entry.status(error);  // through a link
    if (error) return error == std::errc::too_many_symbolic_link_levels ? kLinkLoop : kLinkToNothing;
    if (fs::is_directory(target)) return {};  // a link to a folder: not followed, as said
    return photo::kNotRegularFile;
}

void walkFolder(const fs::path& root, PhotoFiles& out) {
    std::vector<Found> found;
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
                found.push_back({it->path(), {}});
            else if (std::string note = noteFor(*it); !note.empty())
                found.push_back({it->path(), std::move(note)});
        }
        // An unreadable folder is said, and the walk goes on with the others.
        if (error) out.skipped.push_back(folder.string() + ": the folder could not be read (" + error.message() + ")");
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.path < b.path; });
    for (auto& file : found) out.files.push_back({file.path.string(), file.note.empty(), std::move(file.note)});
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
            out.files.push_back({name, fs::is_regular_file(status), {}});
        }
    }
    return out;
}

}  // namespace frametick::app
