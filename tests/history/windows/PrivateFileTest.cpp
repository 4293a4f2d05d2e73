// The history is its owner's alone on Windows too: a new file, a folder made for it
// and what SQLite makes in that folder carry a protected access list that lets in
// the user who runs Frametick and nobody else, and an existing file is made so.

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "../Readings.h"
#include "../TempFolder.h"
#include "history/HistoryStore.h"

namespace frametick::history {
namespace {

struct LocalFreer {
    void operator()(void* memory) const { LocalFree(memory); }
};

std::vector<unsigned char> currentUser() {
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
    CloseHandle(token);
    return buffer;
}

struct Access {
    bool known = false;      // the file system keeps Windows access lists
    bool isProtected = false;  // nothing inherited from the folder
    std::vector<std::pair<BYTE, PSID>> entries;  // type and SID of each entry
    std::unique_ptr<void, LocalFreer> descriptor;
};

Access accessOf(const std::filesystem::path& path) {
    Access access;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                              &descriptor) != ERROR_SUCCESS)
        return access;
    access.descriptor.reset(descriptor);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    access.known = dacl != nullptr;
    access.isProtected = (control & SE_DACL_PROTECTED) != 0;
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(dacl, i, &ace)) continue;
        const auto* header = static_cast<ACE_HEADER*>(ace);
        PSID sid = header->AceType == ACCESS_ALLOWED_ACE_TYPE ? &static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart : nullptr;
        access.entries.emplace_back(header->AceType, sid);
    }
    return access;
}

std::string sidText(PSID sid) {
    LPWSTR text = nullptr;
    if (!sid || !ConvertSidToStringSidW(sid, &text)) return "?";
    const std::unique_ptr<void, LocalFreer> owned(text);
    return std::string(text, text + wcslen(text));
}

bool isSid(PSID sid, WELL_KNOWN_SID_TYPE type) {
    unsigned char buffer[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof buffer;
    return sid && CreateWellKnownSid(type, nullptr, buffer, &size) && EqualSid(sid, buffer);
}

// Whether this system keeps the access list a file is made with (Wine 8 keeps only
// what Unix permissions can say of it).
bool keepsAccessLists() {
    test::TempFolder folder;
    const auto probe = folder / "probe";
    const auto user = currentUser();
    const std::wstring sddl = L"D:P(A;;FA;;;" + std::wstring([&] {
        const std::string text = sidText(reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid);
        return std::wstring(text.begin(), text.end());
    }()) + L")";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) return false;
    const std::unique_ptr<void, LocalFreer> owned(descriptor);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    const Access access = accessOf(probe);
    return access.isProtected && access.entries.size() == 1;
}

// No entry lets in everyone, every signed-in user or the Users group. Wine 8 keeps
// only what Unix permissions can say of an access list, so this much is all it shows.
void expectNoOneElse(const std::filesystem::path& path) {
    const Access access = accessOf(path);
    ASSERT_TRUE(access.known) << path.string();
    std::string entries;
    for (const auto& [type, sid] : access.entries) entries += " " + std::to_string(type) + ":" + sidText(sid);
    for (const auto& [type, sid] : access.entries)
        EXPECT_FALSE(isSid(sid, WinWorldSid) || isSid(sid, WinAuthenticatedUserSid) || isSid(sid, WinBuiltinUsersSid))
            << path.string() << ":" << entries;
}

// Where the system keeps access lists: one entry, this user's, nothing inherited.
void expectOwnerOnly(const std::filesystem::path& path) {
    const Access access = accessOf(path);
    std::string entries;
    for (const auto& [type, sid] : access.entries) entries += " " + std::to_string(type) + ":" + sidText(sid);
    EXPECT_TRUE(access.isProtected) << path.string();
    ASSERT_EQ(access.entries.size(), 1u) << path.string() << ":" << entries;
    EXPECT_EQ(access.entries[0].first, ACCESS_ALLOWED_ACE_TYPE);
    const auto user = currentUser();
    EXPECT_TRUE(EqualSid(access.entries[0].second, reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid))
        << path.string() << ":" << entries;
}

TEST(HistoryPrivateOnWindows, ANewFileAndTheFolderMadeForItLetInItsUserOnly) {
    test::TempFolder folder;
    const auto path = folder / "Frametick/history.sqlite";
    auto store = HistoryStore::open(path).store;
    ASSERT_TRUE(store);
    ASSERT_EQ(store->record(test::reading("6023532", 46490)), "");
    expectNoOneElse(path);
    expectNoOneElse(path.parent_path());
    if (!keepsAccessLists()) return;
    expectOwnerOnly(path);
    expectOwnerOnly(path.parent_path());
    // SQLite's journal beside it, made while the history is open, inherits the entry.
    const auto wal = std::filesystem::path(path.native() + L"-wal");
    ASSERT_TRUE(std::filesystem::exists(wal));
    expectOwnerOnly(wal);
}

TEST(HistoryPrivateOnWindows, AnExistingFileIsMadeTheUsersOnly) {
    if (!keepsAccessLists()) GTEST_SKIP() << "this system (Wine) keeps no access list set on an existing file";
    test::TempFolder folder;
    const auto path = folder / "history.sqlite";
    ASSERT_TRUE(HistoryStore::open(path).store);
    // Everyone may read it now.
    PSECURITY_DESCRIPTOR open = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;;FA;;;WD)", SDDL_REVISION_1, &open, nullptr));
    const std::unique_ptr<void, LocalFreer> owned(open);
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(open, &present, &dacl, &defaulted));
    ASSERT_EQ(SetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, dacl, nullptr),
              static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_FALSE(accessOf(path).isProtected);
    ASSERT_TRUE(HistoryStore::open(path).store);
    expectOwnerOnly(path);
}

}  // namespace
}  // namespace frametick::history
