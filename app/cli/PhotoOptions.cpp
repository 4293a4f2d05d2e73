// The --photo arguments: the same with or without the photo reader (their help is in
// CliOptions.cpp).

#include "photobatch/PhotoCommand.h"

namespace frametick::app {
namespace {

constexpr std::string_view kPhoto = "--photo";
constexpr std::string_view kEndOfOptions = "--";

}  // namespace

bool takePhotoArgument(std::string_view arg, PhotoOptions& options) {
    if (options.endOfOptions || !arg.starts_with('-')) {
        options.paths.emplace_back(arg);
        return true;
    }
    if (arg == kEndOfOptions) {
        options.endOfOptions = true;
        return true;
    }
    if (arg == kPhoto) {
        options.requested = true;
        return true;
    }
    if (arg.starts_with(kPhoto) && arg[kPhoto.size()] == '=') {
        options.requested = true;
        options.paths.emplace_back(arg.substr(kPhoto.size() + 1));
        return true;
    }
    return false;
}

}  // namespace frametick::app
