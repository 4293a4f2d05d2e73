// The --photo arguments and their help: the same with or without the photo reader.

#include "PhotoCommand.h"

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

std::string_view photoOptionsHelp() {
    return "  --photo PATH...        read the shutter count from photos instead of a camera: each PATH\n"
           "                         is a photo or a folder, read with its subfolders in sorted order\n"
           "                         (Nikon, Pentax, Ricoh GR, Sony and Canon bodies; Fujifilm's\n"
           "                         image counter as an image count); on a terminal, standard\n"
           "                         error shows the files read and the files per second meanwhile\n"
           "  --                     end the options: every argument after it is a path\n";
}

}  // namespace frametick::app
