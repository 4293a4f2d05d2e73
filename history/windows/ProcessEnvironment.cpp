// The wide environment, turned into UTF-8: getenv gives the ANSI code page, which
// cannot hold every user's folder name.
#include "history/Location.h"

#include <windows.h>

#include <vector>

namespace frametick::history {
namespace {

std::wstring wide(std::string_view utf8) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), size);
    return out;
}

std::string utf8(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

}  // namespace

std::optional<std::string> ProcessEnvironment::get(std::string_view name) const {
    const std::wstring wideName = wide(name);
    // The size asked for includes the terminating zero; a value may change between
    // the two calls, so the read is repeated until it fits.
    std::vector<wchar_t> value(256);
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        const DWORD got = GetEnvironmentVariableW(wideName.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (got == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::string();
        }
        if (got < value.size()) return utf8(std::wstring(value.data(), got));
        value.resize(got);
    }
}

}  // namespace frametick::history
