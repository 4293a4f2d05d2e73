#pragma once
// Our own declarations of the Windows Portable Devices interfaces and keys the WPD
// backend uses and its test double serves. mingw-w64 has the value and collection
// interfaces (portabledevicetypes.h) but not the device, manager, content and
// properties ones, nor the MTP extension keys. Everything here lives in
// frametick::wpd and is spelt as a constant of ours, so a later mingw-w64 that
// declares the same interfaces globally cannot clash with it.
//
// The vtables below follow the interfaces' documented method order; interfaces a
// call only passes through (capabilities, resources, enumerators, callbacks,
// streams) are declared as IUnknown, which has the same pointer size.

#include <windows.h>
#include <objbase.h>
#include <portabledevicetypes.h>

#include <algorithm>
#include <cstdint>

namespace frametick::wpd {

// --- classes and interfaces -------------------------------------------------------

inline constexpr CLSID kClsidPortableDeviceManager = {
    0x0AF10CEC, 0x2ECD, 0x4B92, {0x95, 0x81, 0x34, 0xF6, 0xAE, 0x06, 0x37, 0xF3}};
// The free-threaded device object: it can be used from any apartment.
inline constexpr CLSID kClsidPortableDeviceFtm = {
    0xF7C0039A, 0x4762, 0x488A, {0xB4, 0xB3, 0x76, 0x0E, 0xF9, 0xA1, 0xBA, 0x9B}};
inline constexpr CLSID kClsidPortableDevice = {
    0x728A21C5, 0x3D9E, 0x48D7, {0x98, 0x10, 0x86, 0x48, 0x48, 0xF0, 0xF4, 0x04}};
inline constexpr CLSID kClsidPortableDeviceValues = {
    0x0C15D503, 0xD017, 0x47CE, {0x90, 0x16, 0x7B, 0x3F, 0x97, 0x87, 0x21, 0xCC}};
inline constexpr CLSID kClsidPortableDeviceKeyCollection = {
    0xDE2D022D, 0x2480, 0x43BE, {0x97, 0xF0, 0xD1, 0xFA, 0x2C, 0xF9, 0x8F, 0x4F}};
inline constexpr CLSID kClsidPortableDevicePropVariantCollection = {
    0x08A99E2F, 0x6D6D, 0x4B80, {0xAF, 0x5A, 0xBA, 0xF2, 0xBC, 0xBE, 0x4C, 0xB9}};

inline constexpr IID kIidPortableDeviceManager = {
    0xA1567595, 0x4C2F, 0x4574, {0xA6, 0xFA, 0xEC, 0xEF, 0x91, 0x7B, 0x9A, 0x40}};
inline constexpr IID kIidPortableDevice = {
    0x625E2DF8, 0x6392, 0x4CF0, {0x9A, 0xD1, 0x3C, 0xFA, 0x5F, 0x17, 0x77, 0x5C}};
inline constexpr IID kIidPortableDeviceContent = {
    0x6A96ED84, 0x7C73, 0x4480, {0x99, 0x38, 0xBF, 0x5A, 0xF4, 0x77, 0xD4, 0x26}};
inline constexpr IID kIidPortableDeviceProperties = {
    0x7F6D695C, 0x03DF, 0x4439, {0xA8, 0x09, 0x59, 0x26, 0x6B, 0xEE, 0xE3, 0xA6}};
// mingw-w64's, repeated as constants so that no import library is needed for them.
inline constexpr IID kIidPortableDeviceValues = {
    0x6848F6F2, 0x3155, 0x4F86, {0xB6, 0xF5, 0x26, 0x3E, 0xEE, 0xAB, 0x31, 0x43}};
inline constexpr IID kIidPortableDeviceKeyCollection = {
    0xDADA2357, 0xE0AD, 0x492E, {0x98, 0xDB, 0xDD, 0x61, 0xC5, 0x3B, 0xA3, 0x53}};
inline constexpr IID kIidPortableDevicePropVariantCollection = {
    0x89B2E422, 0x4F1B, 0x4316, {0xBC, 0xEF, 0xA4, 0x4A, 0xFE, 0xA8, 0x3E, 0xB3}};

using ::IPortableDeviceKeyCollection;
using ::IPortableDevicePropVariantCollection;
using ::IPortableDeviceValues;

// Passed through only.
using IPortableDeviceCapabilitiesAny = IUnknown;
using IPortableDeviceResourcesAny = IUnknown;
using IEnumPortableDeviceObjectIDsAny = IUnknown;
using IPortableDeviceEventCallbackAny = IUnknown;

struct IPortableDeviceManager : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetDevices(LPWSTR* deviceIds, DWORD* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE RefreshDeviceList() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDeviceFriendlyName(LPCWSTR deviceId, WCHAR* name, DWORD* length) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDeviceDescription(LPCWSTR deviceId, WCHAR* description, DWORD* length) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDeviceManufacturer(LPCWSTR deviceId, WCHAR* manufacturer, DWORD* length) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDeviceProperty(LPCWSTR deviceId, LPCWSTR propertyName, BYTE* data,
                                                        DWORD* size, DWORD* type) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPrivateDevices(LPWSTR* deviceIds, DWORD* count) = 0;
};

struct IPortableDeviceProperties : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetSupportedProperties(LPCWSTR objectId, IPortableDeviceKeyCollection** keys) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPropertyAttributes(LPCWSTR objectId, REFPROPERTYKEY key,
                                                            IPortableDeviceValues** attributes) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetValues(LPCWSTR objectId, IPortableDeviceKeyCollection* keys,
                                                IPortableDeviceValues** values) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetValues(LPCWSTR objectId, IPortableDeviceValues* values,
                                                IPortableDeviceValues** results) = 0;
    virtual HRESULT STDMETHODCALLTYPE Delete(LPCWSTR objectId, IPortableDeviceKeyCollection* keys) = 0;
    virtual HRESULT STDMETHODCALLTYPE Cancel() = 0;
};

struct IPortableDeviceContent : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE EnumObjects(DWORD flags, LPCWSTR parentId, IPortableDeviceValues* filter,
                                                  IEnumPortableDeviceObjectIDsAny** objects) = 0;
    virtual HRESULT STDMETHODCALLTYPE Properties(IPortableDeviceProperties** properties) = 0;
    virtual HRESULT STDMETHODCALLTYPE Transfer(IPortableDeviceResourcesAny** resources) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateObjectWithPropertiesOnly(IPortableDeviceValues* values,
                                                                     LPWSTR* objectId) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateObjectWithPropertiesAndData(IPortableDeviceValues* values, IStream** data,
                                                                        DWORD* optimalBufferSize, LPWSTR* cookie) = 0;
    virtual HRESULT STDMETHODCALLTYPE Delete(DWORD options, IPortableDevicePropVariantCollection* objectIds,
                                             IPortableDevicePropVariantCollection** results) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetObjectIDsFromPersistentUniqueIDs(
        IPortableDevicePropVariantCollection* persistentIds, IPortableDevicePropVariantCollection** objectIds) = 0;
    virtual HRESULT STDMETHODCALLTYPE Cancel() = 0;
    virtual HRESULT STDMETHODCALLTYPE Move(IPortableDevicePropVariantCollection* objectIds, LPCWSTR destinationId,
                                           IPortableDevicePropVariantCollection** results) = 0;
    virtual HRESULT STDMETHODCALLTYPE Copy(IPortableDevicePropVariantCollection* objectIds, LPCWSTR destinationId,
                                           IPortableDevicePropVariantCollection** results) = 0;
};

struct IPortableDevice : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Open(LPCWSTR deviceId, IPortableDeviceValues* clientInfo) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendCommand(DWORD flags, IPortableDeviceValues* parameters,
                                                  IPortableDeviceValues** results) = 0;
    virtual HRESULT STDMETHODCALLTYPE Content(IPortableDeviceContent** content) = 0;
    virtual HRESULT STDMETHODCALLTYPE Capabilities(IPortableDeviceCapabilitiesAny** capabilities) = 0;
    virtual HRESULT STDMETHODCALLTYPE Cancel() = 0;
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
    virtual HRESULT STDMETHODCALLTYPE Advise(DWORD flags, IPortableDeviceEventCallbackAny* callback,
                                             IPortableDeviceValues* parameters, LPWSTR* cookie) = 0;
    virtual HRESULT STDMETHODCALLTYPE Unadvise(LPCWSTR cookie) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPnPDeviceID(LPWSTR* deviceId) = 0;
};

// --- property keys -----------------------------------------------------------------

constexpr PROPERTYKEY key(const GUID& fmtid, DWORD pid) { return PROPERTYKEY{fmtid, pid}; }

// Every command's category, number and outcome.
inline constexpr GUID kCommonFmtid = {0xF0422A9C, 0x5DC8, 0x4440, {0xB5, 0xBD, 0x5D, 0xF2, 0x88, 0x35, 0x65, 0x8A}};
inline constexpr PROPERTYKEY kCommandCategory = key(kCommonFmtid, 1001);  // VT_CLSID: the command key's fmtid
inline constexpr PROPERTYKEY kCommandId = key(kCommonFmtid, 1002);        // VT_UI4: the command key's pid
// VT_ERROR: a command can return S_OK from SendCommand and still have failed.
inline constexpr PROPERTYKEY kCommandHresult = key(kCommonFmtid, 1003);

// The MTP extension commands, which carry any PTP operation, vendor ones included.
inline constexpr GUID kMtpExtFmtid = {0x4D545058, 0x1A2E, 0x4106, {0xA3, 0x57, 0x77, 0x1E, 0x08, 0x19, 0xFC, 0x56}};
namespace mtp_command {
inline constexpr DWORD kExecuteWithoutDataPhase = 12;
inline constexpr DWORD kExecuteWithDataToRead = 13;
inline constexpr DWORD kReadData = 15;
inline constexpr DWORD kEndDataTransfer = 17;
}  // namespace mtp_command
namespace mtp_property {
inline constexpr PROPERTYKEY kOperationCode = key(kMtpExtFmtid, 1001);          // VT_UI4
inline constexpr PROPERTYKEY kOperationParams = key(kMtpExtFmtid, 1002);        // collection of VT_UI4
inline constexpr PROPERTYKEY kResponseCode = key(kMtpExtFmtid, 1003);           // VT_UI4
inline constexpr PROPERTYKEY kResponseParams = key(kMtpExtFmtid, 1004);         // collection of VT_UI4
inline constexpr PROPERTYKEY kTransferContext = key(kMtpExtFmtid, 1006);        // VT_LPWSTR
inline constexpr PROPERTYKEY kTransferTotalDataSize = key(kMtpExtFmtid, 1007);  // VT_UI8
inline constexpr PROPERTYKEY kTransferNumBytesToRead = key(kMtpExtFmtid, 1008); // VT_UI4
inline constexpr PROPERTYKEY kTransferNumBytesRead = key(kMtpExtFmtid, 1009);   // VT_UI4
inline constexpr PROPERTYKEY kTransferData = key(kMtpExtFmtid, 1012);           // VT_VECTOR | VT_UI1
inline constexpr PROPERTYKEY kOptimalTransferBufferSize = key(kMtpExtFmtid, 1013);  // VT_UI4
}  // namespace mtp_property

// What the device object says of itself (object ID kDeviceObjectId).
inline constexpr GUID kDeviceFmtid = {0x26D4979A, 0xE643, 0x4626, {0x9E, 0x2B, 0x73, 0x6D, 0xC0, 0xC9, 0x2F, 0xDC}};
namespace device_property {
inline constexpr PROPERTYKEY kFirmwareVersion = key(kDeviceFmtid, 3);  // VT_LPWSTR
inline constexpr PROPERTYKEY kManufacturer = key(kDeviceFmtid, 7);     // VT_LPWSTR
inline constexpr PROPERTYKEY kModel = key(kDeviceFmtid, 8);            // VT_LPWSTR
inline constexpr PROPERTYKEY kSerialNumber = key(kDeviceFmtid, 9);     // VT_LPWSTR
inline constexpr PROPERTYKEY kType = key(kDeviceFmtid, 15);            // VT_UI4
}  // namespace device_property
inline constexpr const wchar_t* kDeviceObjectId = L"DEVICE";

// WPD_DEVICE_TYPE's values; GetDevices lists phones and players too.
namespace device_type {
inline constexpr std::uint32_t kGeneric = 0;
inline constexpr std::uint32_t kCamera = 1;
inline constexpr std::uint32_t kMediaPlayer = 2;
inline constexpr std::uint32_t kPhone = 3;
}  // namespace device_type

// Who opens the device: its name and version, and the access it wants.
inline constexpr GUID kClientFmtid = {0x204D9F0C, 0x2292, 0x4080, {0x9F, 0x42, 0x40, 0x66, 0x4E, 0x70, 0xF8, 0x59}};
namespace client_property {
inline constexpr PROPERTYKEY kName = key(kClientFmtid, 2);           // VT_LPWSTR
inline constexpr PROPERTYKEY kMajorVersion = key(kClientFmtid, 3);   // VT_UI4
inline constexpr PROPERTYKEY kMinorVersion = key(kClientFmtid, 4);   // VT_UI4
inline constexpr PROPERTYKEY kRevision = key(kClientFmtid, 5);       // VT_UI4
inline constexpr PROPERTYKEY kSecurityQualityOfService = key(kClientFmtid, 8);  // VT_UI4 (SECURITY_IMPERSONATION)
inline constexpr PROPERTYKEY kDesiredAccess = key(kClientFmtid, 9);  // VT_UI4 (GENERIC_READ, ...)
}  // namespace client_property

// --- results ---------------------------------------------------------------------

// HRESULT_FROM_WIN32 of the Win32 errors a device gives.
inline constexpr HRESULT kBusy = static_cast<HRESULT>(0x800700AA);          // ERROR_BUSY
inline constexpr HRESULT kNotConnected = static_cast<HRESULT>(0x8007048F);  // ERROR_DEVICE_NOT_CONNECTED
inline constexpr HRESULT kGenFailure = static_cast<HRESULT>(0x8007001F);    // ERROR_GEN_FAILURE
inline constexpr HRESULT kNotFound = static_cast<HRESULT>(0x80070490);      // ERROR_NOT_FOUND
inline constexpr HRESULT kSemTimeout = static_cast<HRESULT>(0x80070079);    // ERROR_SEM_TIMEOUT

inline bool sameGuid(const GUID& a, const GUID& b) {
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::equal(a.Data4, a.Data4 + 8, b.Data4);
}
inline bool sameKey(const PROPERTYKEY& a, const PROPERTYKEY& b) { return a.pid == b.pid && sameGuid(a.fmtid, b.fmtid); }

}  // namespace frametick::wpd
