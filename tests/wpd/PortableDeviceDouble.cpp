// PortableDeviceDouble.dll: a test double of Windows Portable Devices for the tests
// under Wine, which has no WPD classes. Never shipped: it is built in the Windows
// build trees for the tests alone, and nothing installs it.
//
// It serves the classes the programs create (the manager, the device in both its
// forms, the values and collections of WPD's types library) and carries the MTP
// extension commands over PTP/IP to responders such as frametick-eos-emulator.
// DllRegisterServer and DllUnregisterServer refuse to run anywhere but under Wine,
// so that the double can never take a real PC's WPD classes over.
//
// Set in the environment of the program that uses it:
//   FRAMETICK_WPD_PTPIP=HOST:PORT[,HOST:PORT...]  one camera per responder, in this
//                            order; its names and texts come from the responder's
//                            DeviceInfo
//   FRAMETICK_WPD_PHONE=1    a phone (WPD_DEVICE_TYPE 3) listed before the cameras
// Faults:
//   FRAMETICK_WPD_UNKNOWN_SIZE=all|OPCODE   EXECUTE_COMMAND_WITH_DATA_TO_READ says a
//                            total size of 0xFFFFFFFF (unknown) for that operation
//   FRAMETICK_WPD_FAIL_IN_RESULTS=all|OPCODE  SendCommand returns S_OK but
//                            WPD_PROPERTY_COMMON_HRESULT in its results is
//                            HRESULT_FROM_WIN32(ERROR_GEN_FAILURE)
//   FRAMETICK_WPD_STALL=all|OPCODE  the operation's command never answers: it waits
//                            until the client calls IPortableDevice::Cancel (then
//                            ERROR_CANCELLED) or 60 s pass (then ERROR_SEM_TIMEOUT)
//   FRAMETICK_WPD_STALL=list|properties|open  the manager's GetDevices, the device's
//                            own properties (IPortableDeviceProperties::GetValues) or
//                            an IPortableDevice::Open that asks for GENERIC_WRITE (a
//                            reading's; a listing's asks to read only) never answers,
//                            and Cancel does not reach it: it fails with
//                            ERROR_SEM_TIMEOUT after 60 s
//   FRAMETICK_WPD_BUSY=N|always  the first N commands of the process (or every one)
//                            fail with HRESULT_FROM_WIN32(ERROR_BUSY)
//   FRAMETICK_WPD_DENY_FIRST_OPEN=1  the process's first Open fails with E_ACCESSDENIED
//   FRAMETICK_WPD_DROP_AFTER=N  after N commands to a device its connection to the
//                            responder closes; every later command fails with
//                            HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_CONNECTED)
// For the tests' own checks:
//   FRAMETICK_WPD_LOG=FILE   a line per Open, command and Close (the operation, its
//                            parameters, the response and the result)
//   FRAMETICK_WPD_NOT_WINE=1 DllRegisterServer and DllUnregisterServer act as
//                            outside Wine: they refuse (it can only make them refuse)
// A client's OpenSession or CloseSession is refused with
// HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED) and a line on standard error: the driver
// owns the session.

#include <new>
#include <string>

#include "Collections.h"
#include "ComSupport.h"
#include "Devices.h"
#include "Registration.h"

namespace frametick::wpd::testdouble {
namespace {

HMODULE thisModule = nullptr;

using Maker = IUnknown* (*)();

template <typename T, T* (*make)()>
IUnknown* asUnknown() {
    return make();
}

struct ClassEntry {
    const CLSID* clsid;
    const wchar_t* name;
    Maker make;
};

const ClassEntry kClasses[] = {
    {&kClsidPortableDeviceManager, L"PortableDeviceManager", asUnknown<IPortableDeviceManager, newManager>},
    {&kClsidPortableDeviceFtm, L"PortableDeviceFTM", asUnknown<IPortableDevice, newDevice>},
    {&kClsidPortableDevice, L"PortableDevice", asUnknown<IPortableDevice, newDevice>},
    {&kClsidPortableDeviceValues, L"PortableDeviceValues", asUnknown<IPortableDeviceValues, newValues>},
    {&kClsidPortableDeviceKeyCollection, L"PortableDeviceKeyCollection",
     asUnknown<IPortableDeviceKeyCollection, newKeyCollection>},
    {&kClsidPortableDevicePropVariantCollection, L"PortableDevicePropVariantCollection",
     asUnknown<IPortableDevicePropVariantCollection, newPropVariantCollection>},
};

class ClassFactory final : public ComObject<IClassFactory, kIidClassFactory> {
public:
    explicit ClassFactory(Maker make) : make_(make) {}
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        Ref<IUnknown> object(make_());
        if (!object) return E_OUTOFMEMORY;
        return object->QueryInterface(iid, out);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        if (lock) ++serverLocks;
        else --serverLocks;
        return S_OK;
    }

private:
    Maker make_;
};

std::vector<RegisteredClass> registeredClasses() {
    std::vector<RegisteredClass> classes;
    for (const auto& c : kClasses) classes.push_back({*c.clsid, c.name});
    return classes;
}

std::wstring modulePath() {
    std::wstring path(MAX_PATH, L'\0');
    while (true) {
        const DWORD n = GetModuleFileNameW(thisModule, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace
}  // namespace frametick::wpd::testdouble

using namespace frametick::wpd::testdouble;

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        thisModule = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    for (const auto& c : kClasses) {
        if (!IsEqualCLSID(clsid, *c.clsid)) continue;
        Ref<IClassFactory> factory(new (std::nothrow) ClassFactory(c.make));
        if (!factory) return E_OUTOFMEMORY;
        return factory->QueryInterface(iid, out);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT STDAPICALLTYPE DllCanUnloadNow() { return liveObjects == 0 && serverLocks == 0 ? S_OK : S_FALSE; }

HRESULT STDAPICALLTYPE DllRegisterServer() {
    const std::wstring path = modulePath();
    if (path.empty()) return E_UNEXPECTED;
    return registerClasses(registeredClasses(), path, wineCheck());
}

HRESULT STDAPICALLTYPE DllUnregisterServer() {
    const std::wstring path = modulePath();
    if (path.empty()) return E_UNEXPECTED;
    return unregisterClasses(registeredClasses(), path, wineCheck());
}

}  // extern "C"
