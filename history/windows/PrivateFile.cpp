// On Windows the history lives under %LOCALAPPDATA%, whose access list already keeps
// other users out; files made there inherit it.
#include "history/PrivateFile.h"

#include <system_error>

namespace frametick::history {

std::string makePrivateFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return error ? error.message() : std::string();
}

std::string makePrivateFile(const std::filesystem::path&) { return {}; }

}  // namespace frametick::history
