#include "Registration.h"

#include <objbase.h>

#include "Knobs.h"

namespace frametick::wpd::testdouble {
namespace {

std::wstring classKey(const CLSID& clsid) {
    wchar_t text[40] = {};
    StringFromGUID2(clsid, text, 40);
    return std::wstring(L"CLSID\\") + text;
}

// RegSetValueExW with a string, its terminating null counted.
LSTATUS setString(HKEY key, const wchar_t* name, const std::wstring& value) {
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

class Key {
public:
    ~Key() {
        if (key_) RegCloseKey(key_);
    }
    HKEY* put() { return &key_; }
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

HRESULT refuse(const char* what) {
    warn(std::string(what) + " refused: this is not Wine, and the double must never take a PC's own WPD classes over");
    return kRefusedOutsideWine;
}

}  // namespace

bool wineCheck() {
    wchar_t pretend[4] = {};
    const DWORD n = GetEnvironmentVariableW(L"FRAMETICK_WPD_NOT_WINE", pretend, 4);
    if (n > 0 && n < 4 && std::wstring(pretend) != L"0") return false;
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

HRESULT registerClasses(const std::vector<RegisteredClass>& classes, const std::wstring& path, bool underWine) {
    if (!underWine) return refuse("DllRegisterServer");
    for (const auto& c : classes) {
        const std::wstring name = classKey(c.clsid);
        Key cls, server;
        LSTATUS status = RegCreateKeyExW(HKEY_CLASSES_ROOT, name.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                                         cls.put(), nullptr);
        if (status == ERROR_SUCCESS) status = setString(cls.get(), nullptr, L"Frametick test double: " + c.name);
        if (status == ERROR_SUCCESS)
            status = RegCreateKeyExW(cls.get(), L"InprocServer32", 0, nullptr, 0, KEY_WRITE, nullptr, server.put(),
                                     nullptr);
        if (status == ERROR_SUCCESS) status = setString(server.get(), nullptr, path);
        if (status == ERROR_SUCCESS) status = setString(server.get(), L"ThreadingModel", L"Both");
        if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(static_cast<DWORD>(status));
    }
    return S_OK;
}

HRESULT unregisterClasses(const std::vector<RegisteredClass>& classes, const std::wstring& path, bool underWine) {
    if (!underWine) return refuse("DllUnregisterServer");
    for (const auto& c : classes) {
        const std::wstring name = classKey(c.clsid);
        wchar_t server[MAX_PATH * 2] = {};
        DWORD size = sizeof server - sizeof(wchar_t);
        if (RegGetValueW(HKEY_CLASSES_ROOT, (name + L"\\InprocServer32").c_str(), nullptr, RRF_RT_REG_SZ, nullptr,
                         server, &size) != ERROR_SUCCESS)
            continue;
        if (CompareStringOrdinal(server, -1, path.c_str(), -1, TRUE) != CSTR_EQUAL) continue;  // another's
        const LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, name.c_str());
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) return HRESULT_FROM_WIN32(static_cast<DWORD>(status));
    }
    return S_OK;
}

}  // namespace frametick::wpd::testdouble
