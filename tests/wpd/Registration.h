#pragma once
// The double's classes in HKCR\CLSID, written and removed only under Wine: on a real
// PC they would take the system's own WPD classes over.

#include <windows.h>

#include <string>
#include <vector>

namespace frametick::wpd::testdouble {

struct RegisteredClass {
    CLSID clsid;
    std::wstring name;
};

// What DllRegisterServer and DllUnregisterServer return outside Wine; the registry is
// not touched.
inline constexpr HRESULT kRefusedOutsideWine = E_ACCESSDENIED;

// True under Wine: ntdll exports wine_get_version. FRAMETICK_WPD_NOT_WINE=1 makes it
// false (never true), for the tests of the refusal.
bool wineCheck();

// InprocServer32 = `path`, ThreadingModel "Both" (an MTA client gets E_NOINTERFACE
// from an "Apartment" class under Wine).
HRESULT registerClasses(const std::vector<RegisteredClass>& classes, const std::wstring& path, bool underWine);
// Removes only the classes whose InprocServer32 is `path`.
HRESULT unregisterClasses(const std::vector<RegisteredClass>& classes, const std::wstring& path, bool underWine);

}  // namespace frametick::wpd::testdouble
