// The report's file on Windows: CreateFileW with CREATE_NEW for the temporary, and
// the reparse point itself opened, never followed, should one be at its name.
#include <windows.h>

#include <system_error>

#include "report/ReportFile.h"
#include "report/ReportFileName.h"

namespace frametick::app {
namespace {

std::string reason(DWORD error) { return std::system_category().message(static_cast<int>(error)); }

std::string utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Closes the temporary, and removes it unless it was moved into place.
class Temporary {
public:
    Temporary(std::filesystem::path path, HANDLE handle) : path_(std::move(path)), handle_(handle) {}
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    ~Temporary() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
        if (!kept_) DeleteFileW(path_.c_str());
    }
    HANDLE handle() const { return handle_; }
    const std::filesystem::path& path() const { return path_; }
    bool close() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return CloseHandle(handle) != 0;
    }
    void keep() { kept_ = true; }

private:
    std::filesystem::path path_;
    HANDLE handle_;
    bool kept_ = false;
};

bool writeAll(HANDLE handle, std::string_view text) {
    while (!text.empty()) {
        const DWORD chunk = text.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(text.size());
        DWORD written = 0;
        if (!WriteFile(handle, text.data(), chunk, &written, nullptr)) return false;
        text.remove_prefix(written);
    }
    return true;
}

// "\\.\COM1", "\\?\GLOBALROOT\Device\...": the device namespace names no file.
bool namesDevice(const std::filesystem::path& path) {
    const std::wstring text = path.native();
    return text.rfind(L"\\\\.\\", 0) == 0 || text.rfind(L"//./", 0) == 0 || text.rfind(L"\\\\?\\GLOBALROOT", 0) == 0;
}

}  // namespace

std::string writeReportFile(const std::filesystem::path& path, std::string_view page, const TemporaryNamer& namer) {
    if (namesDevice(path) || isReservedWindowsName(utf8(path.filename())))
        return "names a device (such as CON, NUL or COM1), not a file: it is left as it is";
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return "is not a regular file (a device, a pipe or a folder): it is left as it is";

    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::filesystem::path temporary;
    for (int tries = 0; handle == INVALID_HANDLE_VALUE && tries < kTemporaryTries; ++tries) {
        temporary = folder / namer();
        handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        const DWORD error = GetLastError();
        if (handle == INVALID_HANDLE_VALUE && error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return "cannot be created (" + reason(error) + ")";
    }
    if (handle == INVALID_HANDLE_VALUE)
        return "cannot be created (no free name for its temporary in " + utf8(folder) + ")";
    Temporary file(temporary, handle);

    if (!writeAll(file.handle(), page) || !FlushFileBuffers(file.handle()) || !file.close())
        return "could not be written whole (" + reason(GetLastError()) + ")";
    if (!MoveFileExW(file.path().c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return "cannot be created (" + reason(GetLastError()) + ")";
    file.keep();
    return "";
}

}  // namespace frametick::app
