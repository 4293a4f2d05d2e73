#pragma once
// The history's paths as UTF-8 text: SQLite opens UTF-8 names, the messages and the
// JSON are UTF-8, and the environment is read as UTF-8. On Linux these are the same
// bytes; on Windows a std::string path would otherwise mean the ANSI code page,
// which cannot name every user's folder.

#include <filesystem>
#include <string>
#include <string_view>

namespace frametick::history {

inline std::filesystem::path utf8Path(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string utf8Name(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

}  // namespace frametick::history
