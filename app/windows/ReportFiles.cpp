#include "ReportFiles.h"

#include <windows.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <random>
#include <string>

namespace frametick::app::windows {
namespace {

constexpr std::string_view kExtension = ".html";
constexpr int kTemporaryTries = 64;
// Characters Windows refuses in a name, besides the controls.
constexpr std::string_view kRefused = "<>:\"/\\|?*";

// The length of the UTF-8 sequence that starts with `lead`; 0 for a byte that
// cannot start one.
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xc2 && lead <= 0xdf) return 2;
    if (lead >= 0xe0 && lead <= 0xef) return 3;
    if (lead >= 0xf0 && lead <= 0xf4) return 4;
    return 0;
}

// U+200E, U+200F, U+202A-U+202E, U+2066-U+2069, U+061C: they reorder what follows,
// so a name could read as another.
bool isBidiControl(std::string_view sequence) {
    static constexpr std::array<std::string_view, 12> kControls{
        "\u200e", "\u200f", "\u202a", "\u202b", "\u202c", "\u202d",
        "\u202e", "\u2066", "\u2067", "\u2068", "\u2069", "\u061c",
    };
    for (const auto control : kControls)
        if (sequence == control) return true;
    return false;
}

// The text with what a file name must not hold replaced or left out; bytes that are
// not UTF-8 become "_".
std::string cleaned(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        std::size_t length = sequenceLength(byte);
        bool valid = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(text[i + k]) & 0xc0) == 0x80;
        if (!valid) {
            out += '_';
            ++i;
            continue;
        }
        const std::string_view sequence = text.substr(i, length);
        i += length;
        if (length == 1) {
            const bool control = byte < 0x20 || byte == 0x7f;
            out += control || kRefused.find(static_cast<char>(byte)) != std::string_view::npos ? '_' : static_cast<char>(byte);
        } else if (sequence.size() == 2 && static_cast<unsigned char>(sequence[0]) == 0xc2 &&
                   static_cast<unsigned char>(sequence[1]) < 0xa0) {
            out += '_';  // the C1 controls
        } else if (!isBidiControl(sequence)) {
            out += sequence;
        }
    }
    return out;
}

// Cut to at most `bytes`, never inside a character.
std::string cut(std::string text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80) --end;
    text.resize(end);
    return text;
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::wstring widePath(const std::filesystem::path& path) { return path.wstring(); }

// The system's own words for an error, without the line end it carries.
std::string systemMessage(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message(text ? text : L"", length);
    LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ' ||
                                message.back() == L'.'))
        message.pop_back();
    if (message.empty()) return "failed (error " + std::to_string(code) + ")";
    const int size = WideCharToMultiByte(CP_UTF8, 0, message.data(), static_cast<int>(message.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, message.data(), static_cast<int>(message.size()), out.data(), size, nullptr, nullptr);
    return out;
}

// Hidden, and not to be guessed by whoever could plant something at it beforehand.
std::wstring temporaryName() {
    std::random_device random;
    wchar_t name[64];
    const auto high = static_cast<std::uint64_t>(random()) << 32;
    swprintf(name, 64, L".frametick-report-%016llx.partial", static_cast<unsigned long long>(high | random()));
    return name;
}

// What lies at the target already, when it is not a regular file; "" for a
// regular file and for nothing at all.
std::string notRegular(const std::wstring& target) {
    // Opened for no access at all, and never through a link: only asked what it is.
    HANDLE existing = CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (existing == INVALID_HANDLE_VALUE) return {};
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(existing, &info) != FALSE;
    const DWORD type = GetFileType(existing);
    CloseHandle(existing);
    if (type != FILE_TYPE_DISK || !known) return "is not a regular file (a device or a pipe lies at that name)";
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return "is not a regular file (it is a folder)";
    if (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE))
        return "is not a regular file (a link lies at that name)";
    return {};
}

}  // namespace

bool isReservedWindowsName(std::string_view fileName) {
    // The part before the first dot, without the spaces Windows drops after it.
    std::string_view stem = fileName.substr(0, fileName.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
    const std::string name = upper(stem);
    static constexpr std::array<std::string_view, 6> kFixed{"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const auto reserved : kFixed)
        if (name == reserved) return true;
    // COM1-COM9, LPT1-LPT9, and their superscript digits ¹ ² ³, which Windows takes too.
    for (const std::string_view prefix : {"COM", "LPT"}) {
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string_view digit = std::string_view(name).substr(3);
        if (digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9') return true;
        if (digit == "\u00b9" || digit == "\u00b2" || digit == "\u00b3") return true;
    }
    return false;
}

std::string proposedReportName(std::string_view model, std::string_view serial, std::string_view date) {
    std::string stem;
    for (const auto& part : {cleaned(model), cleaned(serial), cleaned(date)}) {
        if (part.empty()) continue;
        if (!stem.empty()) stem += ' ';
        stem += part;
    }
    stem = cut(std::move(stem), kMaxReportNameBytes - kExtension.size());
    // Windows drops trailing dots and spaces; a leading dot hides the file.
    while (!stem.empty() && (stem.back() == '.' || stem.back() == ' ')) stem.pop_back();
    const auto first = stem.find_first_not_of(". ");
    stem.erase(0, first == std::string::npos ? stem.size() : first);
    if (stem.empty()) stem = "report";
    if (isReservedWindowsName(stem)) stem = cut("_" + stem, kMaxReportNameBytes - kExtension.size());
    return stem + std::string(kExtension);
}

std::string writeReportFile(const std::filesystem::path& path, std::string_view page) {
    const std::wstring target = widePath(path);
    const std::u8string name = path.filename().u8string();
    if (isReservedWindowsName(std::string(name.begin(), name.end())))
        return "is not a regular file (the name is a device's)";
    if (auto why = notRegular(target); !why.empty()) return why;

    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(L".");
    std::wstring temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int i = 0; i < kTemporaryTries && file == INVALID_HANDLE_VALUE; ++i) {
        temporary = widePath(folder / temporaryName());
        // Created new: whatever was planted at the name makes this fail, never followed.
        file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    if (file == INVALID_HANDLE_VALUE) return "cannot be created";

    bool whole = true;
    for (std::size_t at = 0; whole && at < page.size();) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(page.size() - at, 1u << 20));
        DWORD written = 0;
        whole = WriteFile(file, page.data() + at, chunk, &written, nullptr) != FALSE && written > 0;
        at += written;
    }
    whole = whole && FlushFileBuffers(file) != FALSE;
    CloseHandle(file);
    if (!whole) {
        DeleteFileW(temporary.c_str());
        return "could not be written whole (is the disk full?)";
    }
    SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        DeleteFileW(temporary.c_str());
        return systemMessage(error);
    }
    return {};
}

}  // namespace frametick::app::windows
