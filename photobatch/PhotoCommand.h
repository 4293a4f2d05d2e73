#pragma once
// frametick-cli --photo PATH...: shutter counts read from photos instead of a camera.

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace frametick::photo {
struct PhotoReading;
}

namespace frametick::app {

struct PhotoOptions {
    bool requested = false;          // --photo was given
    std::vector<std::string> paths;  // files and folders, as named
    bool endOfOptions = false;       // after "--" every argument is a path
};

// True when `arg` belongs to the photo options: --photo, --photo=PATH, "--", or a
// path (any argument not starting with '-', or any at all after "--").
bool takePhotoArgument(std::string_view arg, PhotoOptions& options);

// Reads every photo the paths name and prints it (plain blocks and a summary per
// body, or one JSON object per line). Returns the exit status: 0 when at least one
// photo gave a count, 1 when none did, 2 when a path does not exist (then nothing is
// read). A file that is not a photo, or is broken, gets its note; the run goes on.
// `onReading` sees each photo's reading as it is printed (the history records it).
using PhotoObserver = std::function<void(const photo::PhotoReading&)>;
int runPhotoCommand(const PhotoOptions& options, bool json, std::ostream& out, std::ostream& err,
                    const PhotoObserver& onReading = {});

}  // namespace frametick::app
