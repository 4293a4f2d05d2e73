#include "EdsdkLibrary.h"

#include <string>
#include <tuple>
#include <type_traits>

namespace frametick::windows {
namespace {

template <typename Function>
struct Ordinal {
    WORD ordinal;
    Function EdsdkEntries::*entry;
};
template <typename Function>
Ordinal(int, Function EdsdkEntries::*) -> Ordinal<Function>;

// The library's exports by ordinal, as the vendor numbers them (edsdk.def too).
using E = EdsdkEntries;
const auto kOrdinals = std::make_tuple(
    Ordinal{1, &E::initialize}, Ordinal{2, &E::terminate}, Ordinal{4, &E::release}, Ordinal{5, &E::getChildCount},
    Ordinal{6, &E::getChild}, Ordinal{8, &E::getPropertySize}, Ordinal{9, &E::getPropertyData},
    Ordinal{12, &E::getCameraList}, Ordinal{14, &E::openSession}, Ordinal{15, &E::closeSession});

// Finds every row's ordinal; false, and the ordinal, for the first the library lacks.
bool resolveAll(HMODULE module, EdsdkEntries& entries, WORD& missing) {
    bool found = true;
    const auto one = [&](const auto& row) {
        if (!found) return;
        const FARPROC address = GetProcAddress(module, MAKEINTRESOURCEA(row.ordinal));
        if (!address) {
            missing = row.ordinal;
            found = false;
            return;
        }
        // Windows hands out every export as a FARPROC; its real type is the row's.
        using Function = std::remove_reference_t<decltype(entries.*row.entry)>;
        entries.*row.entry = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
    };
    std::apply([&](const auto&... rows) { (one(rows), ...); }, kOrdinals);
    return found;
}

std::string utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

// Windows' own words for an error, with its number; the C++ library knows only the
// few that have a C counterpart.
std::string systemMessage(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message(text ? text : L"", text ? length : 0);
    LocalFree(text);
    // "Bad EXE format for %1.": the one insert such messages have is the file.
    if (const auto insert = message.find(L"%1"); insert != std::wstring::npos) message.replace(insert, 2, kEdsdkFileName);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ' ||
                                message.back() == L'.'))
        message.pop_back();
    const std::string number = "error " + std::to_string(error);
    return message.empty() ? number : utf8(message) + ", " + number;
}

// Its dependencies are looked for beside it and in System32 only. Windows before the
// KB2533623 update lacks these flags, and refuses them as an invalid parameter: the
// full path then still keeps the library itself from the search, and its
// dependencies are looked for beside it first.
HMODULE loadFrom(const std::wstring& path) {
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module && GetLastError() == ERROR_INVALID_PARAMETER)
        module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    return module;
}

}  // namespace

std::wstring programFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        if (path.size() >= 32768) return {};  // longer than any path Windows has
        path.resize(path.size() * 2);
    }
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

EdsdkLibrary::~EdsdkLibrary() { FreeLibrary(module_); }

std::shared_ptr<const EdsdkLibrary> EdsdkLibrary::load(std::string& why, const std::wstring& folder) {
    const std::wstring from = folder.empty() ? programFolder() : folder;
    // A full path: a bare name would be looked for in the current folder and on PATH.
    if (from.empty()) {
        why = "the program's own folder is unknown, so Canon's EDSDK.DLL is not loaded";
        return nullptr;
    }
    const std::wstring path = from + kEdsdkFileName;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        why = "Canon's EDSDK.DLL is not in the program's folder (" + utf8(from) +
              "): it is needed for Canon EOS bodies only";
        return nullptr;
    }
    HMODULE module = loadFrom(path);
    if (!module) {
        why = utf8(path) + " cannot be loaded (" + systemMessage(GetLastError()) + ")";
        return nullptr;
    }
    std::shared_ptr<EdsdkLibrary> library(new EdsdkLibrary(module));
    WORD missing = 0;
    if (!resolveAll(module, library->entries_, missing)) {
        why = utf8(path) + " lacks the operation numbered " + std::to_string(missing) +
              ": it is not the Canon EDSDK.DLL this program reads cameras with";
        return nullptr;
    }
    return library;
}

std::shared_ptr<const EdsdkLibrary> EdsdkLibrary::shared(std::string& why) {
    static std::mutex guard;
    static std::shared_ptr<const EdsdkLibrary> loaded;
    const std::lock_guard lock(guard);
    if (!loaded) loaded = load(why);
    return loaded;
}

}  // namespace frametick::windows
