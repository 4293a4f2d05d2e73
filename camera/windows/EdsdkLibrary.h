#pragma once
// The vendor's EDSDK.DLL, loaded when a reading first needs it rather than by the
// loader at start: without it the programs still start, and read photos and the
// history. It is loaded from the program's own folder only, never from the current
// folder or the search path, where anyone could put a DLL of that name.

#include <windows.h>

#include <memory>
#include <mutex>
#include <string>

#include "SdkApi.h"

namespace frametick::windows {

inline constexpr wchar_t kEdsdkFileName[] = L"EDSDK.DLL";

// The library's operations, found by ordinal.
struct EdsdkEntries {
    decltype(&frametick_sdk_initialize) initialize = nullptr;
    decltype(&frametick_sdk_terminate) terminate = nullptr;
    decltype(&frametick_sdk_release) release = nullptr;
    decltype(&frametick_sdk_get_child_count) getChildCount = nullptr;
    decltype(&frametick_sdk_get_child) getChild = nullptr;
    decltype(&frametick_sdk_get_property_size) getPropertySize = nullptr;
    decltype(&frametick_sdk_get_property_data) getPropertyData = nullptr;
    decltype(&frametick_sdk_get_camera_list) getCameraList = nullptr;
    decltype(&frametick_sdk_open_session) openSession = nullptr;
    decltype(&frametick_sdk_close_session) closeSession = nullptr;
};

// A loaded EDSDK.DLL with every entry found; freed when the last owner lets go.
class EdsdkLibrary {
public:
    ~EdsdkLibrary();
    EdsdkLibrary(const EdsdkLibrary&) = delete;
    EdsdkLibrary& operator=(const EdsdkLibrary&) = delete;

    const EdsdkEntries& entries() const { return entries_; }

    // The library beside the program (`folder`: empty for the running program's own).
    // nullptr when it is missing, cannot be loaded or lacks an entry; `why` then says
    // so in words for the user.
    static std::shared_ptr<const EdsdkLibrary> load(std::string& why, const std::wstring& folder = {});

    // The program's library, loaded once on first success and kept until the program
    // ends; a failed load is tried again next time (the user may have put it there).
    static std::shared_ptr<const EdsdkLibrary> shared(std::string& why);

private:
    explicit EdsdkLibrary(HMODULE module) : module_(module) {}

    HMODULE module_;
    EdsdkEntries entries_;
};

// The folder the running program was started from, with its trailing separator.
std::wstring programFolder();

}  // namespace frametick::windows
