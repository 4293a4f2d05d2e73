// Owner-only on Windows: a protected access list whose one entry gives the user who
// runs Frametick full access, so that neither the entries a folder passes on nor
// other users reach the history, wherever FRAMETICK_HISTORY puts it. A folder made
// here passes that entry on to what is made in it: SQLite's -wal and -shm files,
// which SQLite on Windows makes with the folder's access list.
#include "history/PrivateFile.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <memory>
#include <system_error>
#include <vector>

namespace frametick::history {
namespace {

struct LocalFreer {
    void operator()(void* memory) const { LocalFree(memory); }
};
struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using LocalMemory = std::unique_ptr<void, LocalFreer>;
using Handle = std::unique_ptr<void, HandleCloser>;

std::string reason(DWORD error) { return std::system_category().message(static_cast<int>(error)); }

// The user this process runs as, as SDDL names a SID; empty when it cannot be told.
std::wstring userSid() {
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return {};
    const Handle token(raw);
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    if (size < sizeof(TOKEN_USER)) return {};
    std::vector<unsigned char> buffer(size);
    if (!GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) return {};
    LPWSTR text = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) return {};
    const LocalMemory owned(text);
    return std::wstring(text);
}

// "D:P(A;<inherit>;FA;;;<user>)": protected, the user's full access and nothing else.
// Null when the user cannot be told: the place's own access list applies then.
LocalMemory ownerOnly(bool folder) {
    const std::wstring sid = userSid();
    if (sid.empty()) return nullptr;
    const std::wstring sddl = std::wstring(L"D:P(A;") + (folder ? L"OICI" : L"") + L";FA;;;" + sid + L")";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        return nullptr;
    return LocalMemory(descriptor);
}

// What a handle opened at the history's place is, when it is no file on a disk
// (NUL, CON, COM1, a pipe); empty for a file.
std::string kindOf(HANDLE handle) {
    switch (GetFileType(handle)) {
    case FILE_TYPE_DISK:
        return {};
    case FILE_TYPE_CHAR:
        return "it is a device, not a regular file";
    case FILE_TYPE_PIPE:
        return "it is a pipe, not a regular file";
    default:
        return "it is not a regular file";
    }
}

}  // namespace

std::string notARegularFile(const std::filesystem::path& file) {
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return "it is a folder, not a regular file";
    // No access asked for: enough to tell what it is, and a pipe or a device is not
    // waited on.
    const HANDLE raw = CreateFileW(file.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (raw == INVALID_HANDLE_VALUE) return {};
    const Handle handle(raw);
    return kindOf(handle.get());
}

std::string makePrivateFolder(const std::filesystem::path& folder) {
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) return {};
    if (!folder.parent_path().empty() && folder.parent_path() != folder) {
        std::filesystem::create_directories(folder.parent_path(), error);
        if (error) return error.message();
    }
    const LocalMemory descriptor = ownerOnly(true);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.get(), FALSE};
    if (!CreateDirectoryW(folder.c_str(), descriptor ? &attributes : nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return reason(GetLastError());
    return {};
}

std::string makePrivateFile(const std::filesystem::path& file) {
    const LocalMemory descriptor = ownerOnly(false);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.get(), FALSE};
    const HANDLE raw = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   descriptor ? &attributes : nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (raw == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // A folder is refused with access denied: say what it is.
        if (auto kind = notARegularFile(file); !kind.empty()) return kind;
        // A history in a read-only place may still be read.
        if (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT) return {};
        return reason(error);
    }
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    const std::string kind = kindOf(raw);
    CloseHandle(raw);
    if (!kind.empty()) return kind;
    if (existed && descriptor) {
        // An existing file loses what else it let in, as far as this user may change
        // its access list; where not, it stays as it is, and the history still opens.
        BOOL present = FALSE, defaulted = FALSE;
        PACL dacl = nullptr;
        if (GetSecurityDescriptorDacl(descriptor.get(), &present, &dacl, &defaulted) && present)
            SetNamedSecurityInfoW(const_cast<wchar_t*>(file.c_str()), SE_FILE_OBJECT,
                                  DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                  dacl, nullptr);
    }
    return {};
}

}  // namespace frametick::history
