// A stand-in for the vendor's EDSDK.DLL, for tests: the virtual camera behind the
// same ordinals and calling convention. The scenario file named by the environment
// variable FRAMETICK_VIRTUAL_CAMERA says what it answers (the built-in scenario
// when unset). Its camera objects and caches live in real memory below 4 GiB, so
// the program walks them as it would walk the vendor library's.
//
// Where FRAMETICK_EDSDK_LOAD_LOG names a file, each process that loads this library
// adds a line to it with the library's own full path: the tests see which copy, if
// any, a program loaded.

#include <windows.h>

#include "SdkApi.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <string>

#include "ReservedMemory.h"
#include "camera/virtual/Scenario.h"
#include "camera/virtual/VirtualSdk.h"

namespace {

using namespace frametick;
using virtualcam::VirtualSdk;

constexpr const char* kScenarioVariable = "FRAMETICK_VIRTUAL_CAMERA";
// What every call answers when the scenario could not be set up.
constexpr SdkResult kUnusable = virtualcam::result::kInternalError;

class TestCamera {
public:
    TestCamera() {
        const char* path = std::getenv(kScenarioVariable);
        virtualcam::Scenario scenario;
        try {
            scenario = path && *path ? virtualcam::loadScenarioFile(path) : virtualcam::builtinScenario();
        } catch (const std::exception& e) {
            // A bad file (its error names it), or no memory left to read it.
            report(e.what());
            return;
        }
        try {
            sdk_ = std::make_unique<VirtualSdk>(std::move(scenario), memory_);
        } catch (const std::bad_alloc&) {
            report("no room for the camera objects in the half of the address space the scenario asks for "
                   "(a 32-bit process without /LARGEADDRESSAWARE has no high half)");
        } catch (const std::exception& e) {
            report(e.what());
        }
    }

    VirtualSdk* sdk() { return sdk_.get(); }

private:
    static void report(const std::string& problem) {
        std::fprintf(stderr, "EDSDK.DLL (test double): %s; every call fails with 0x%08X\n", problem.c_str(),
                     static_cast<unsigned>(kUnusable));
        std::fflush(stderr);
    }

    frametick::windows::ReservedMemory memory_;
    std::unique_ptr<VirtualSdk> sdk_;
};

// Set up at the first call rather than at load, where the loader lock is held.
TestCamera& testCamera() {
    static TestCamera camera;
    return camera;
}

SdkHandle toHandle(FrametickSdkRef ref) { return reinterpret_cast<SdkHandle>(ref); }
FrametickSdkRef toRef(SdkHandle handle) { return reinterpret_cast<FrametickSdkRef>(handle); }

// No exception may cross into the caller, which is not C++ as far as it knows.
template <typename Call>
FrametickSdkResult answer(Call&& call) noexcept {
    try {
        VirtualSdk* sdk = testCamera().sdk();
        return sdk ? call(*sdk) : kUnusable;
    } catch (...) {
        return virtualcam::result::kInternalError;
    }
}

}  // namespace

extern "C" {

FrametickSdkResult FRAMETICK_SDKAPI frametick_sdk_initialize(void) {
    return answer([](VirtualSdk& sdk) { return sdk.initialize(); });
}

FrametickSdkResult FRAMETICK_SDKAPI frametick_sdk_terminate(void) {
    return answer([](VirtualSdk& sdk) { return sdk.terminate(); });
}

FrametickSdkResult FRAMETICK_SDKAPI frametick_sdk_release(FrametickSdkRef object) {
    return answer([&](VirtualSdk& sdk) { return sdk.release(toHandle(object)); });
}

FrametickSdkResult FRAMETICK_SDKAPI frametick_sdk_get_child_count(FrametickSdkRef list, std::uint32_t* count) {
    return answer([&](VirtualSdk& sdk) {
        if (!count) return virtualcam::result::kInvalidParameter;
        return sdk.getChildCount(toHandle(list), *count);
    });
}

FrametickSdkResult FRAMETICK_SDKAPI frametick_sdk_get_child(FrametickSdkRef list, std::int32_t index,
                                                           FrametickSdkRef* child) {
    return answer([&](VirtualSdk& sdk) {
        if (!child) return virtualcam::result::kInvalidParameter;
        SdkHandle handle = kNullHandle;
        const SdkResult result = sdk.getChildAtIndex(toHandle(list), index, handle);
        if (result == kSdkOk) *child = toRef(handle);
        return result;
    });
}

FrametickSdkResult FRAMETICK_SDKAPI frametick_sdk_get_property_size(FrametickSdkRef camera, std::uint32_t propertyId,
                                                                   std::int32_t param, std::uint32_t* dataType,
                                                                   std::uint32_t* size) {
    return answer([&](VirtualSdk& sdk) {
        if (!dataType || !size) return virtualcam::result::kInvalidParameter;
        return sdk.getPropertySize(toHandle(camera), propertyId, param, *dataType, *size);
    });
}

FrametickSdkResult FRAMETICK_SDKAPI frametick_sdk_get_property_data(FrametickSdkRef camera, std::uint32_t propertyId,
                                                                   std::int32_t param, std::uint32_t size,
                                                                   void* buffer) {
    return answer([&](VirtualSdk& sdk) {
        if (!buffer && size != 0) return virtualcam::result::kInvalidParameter;
        return sdk.getPropertyData(toHandle(camera), propertyId, param, size, buffer);
    });
}

FrametickSdkResult FRAMETICK_SDKAPI frametick_sdk_get_camera_list(FrametickSdkRef* list) {
    return answer([&](VirtualSdk& sdk) {
        if (!list) return virtualcam::result::kInvalidParameter;
        SdkHandle handle = kNullHandle;
        const SdkResult result = sdk.getCameraList(handle);
        if (result == kSdkOk) *list = toRef(handle);
        return result;
    });
}

FrametickSdkResult FRAMETICK_SDKAPI frametick_sdk_open_session(FrametickSdkRef camera) {
    return answer([&](VirtualSdk& sdk) { return sdk.openSession(toHandle(camera)); });
}

FrametickSdkResult FRAMETICK_SDKAPI frametick_sdk_close_session(FrametickSdkRef camera) {
    return answer([&](VirtualSdk& sdk) { return sdk.closeSession(toHandle(camera)); });
}

}  // extern "C"

namespace {

// Appends "<this library's path>\r\n" to the file FRAMETICK_EDSDK_LOAD_LOG names.
// Kernel32 calls only: the loader lock is held.
void logLoad(HMODULE self) {
    wchar_t log[MAX_PATH];
    const DWORD logLength = GetEnvironmentVariableW(L"FRAMETICK_EDSDK_LOAD_LOG", log, MAX_PATH);
    if (logLength == 0 || logLength >= MAX_PATH) return;
    wchar_t path[MAX_PATH + 2];
    const DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    path[length] = L'\r';
    path[length + 1] = L'\n';
    char line[4 * (MAX_PATH + 2)];
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, path, static_cast<int>(length + 2), line, sizeof line, nullptr, nullptr);
    HANDLE file = CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    if (bytes > 0) WriteFile(file, line, static_cast<DWORD>(bytes), &written, nullptr);
    CloseHandle(file);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) logLoad(instance);
    return TRUE;
}
