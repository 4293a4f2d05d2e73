// The WPD test double under Wine: its objects as COM objects (interfaces, reference
// counts, copies of values, bad arguments), its refusal to register outside Wine,
// its classes created from both apartment kinds once registered, and its devices
// over PTP/IP against the emulator (run by with-emulators.sh, which names a Fujifilm
// X-T3 and an OM System OM-1 in FRAMETICK_WPD_PTPIP), faults and all.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ComSupport.h"
#include "camera/ptp/Datasets.h"
#include "camera/wpd/WpdApi.h"

namespace frametick::wpd::testdouble {
namespace {

namespace mp = mtp_property;
constexpr IID kIidDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, LPVOID*);
using NoArguments = HRESULT(STDAPICALLTYPE*)();

// The DLL, loaded as a client would have COM load it.
struct Library {
    HMODULE module = LoadLibraryW(FRAMETICK_WPD_DOUBLE_PATH);
    template <typename F>
    F get(const char* name) const {
        return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
    }
};
const Library& library() {
    static const Library loaded;
    return loaded;
}

template <typename T>
Ref<T> make(const CLSID& clsid, const IID& iid) {
    Ref<T> object;
    auto getClassObject = library().get<GetClassObject>("DllGetClassObject");
    if (!getClassObject) return object;
    Ref<IClassFactory> factory;
    if (FAILED(getClassObject(clsid, kIidClassFactory, reinterpret_cast<void**>(factory.put())))) return object;
    factory->CreateInstance(nullptr, iid, reinterpret_cast<void**>(object.put()));
    return object;
}

ULONG references(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

class ComTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(library().module) << "cannot load " << narrow(FRAMETICK_WPD_DOUBLE_PATH);
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    }
    void TearDown() override { CoUninitialize(); }
};

// --- the classes as COM objects ------------------------------------------------------

struct ClassCase {
    const char* name;
    const CLSID* clsid;
    const IID* iid;
};
const ClassCase kClasses[] = {
    {"manager", &kClsidPortableDeviceManager, &kIidPortableDeviceManager},
    {"ftm_device", &kClsidPortableDeviceFtm, &kIidPortableDevice},
    {"device", &kClsidPortableDevice, &kIidPortableDevice},
    {"values", &kClsidPortableDeviceValues, &kIidPortableDeviceValues},
    {"keys", &kClsidPortableDeviceKeyCollection, &kIidPortableDeviceKeyCollection},
    {"propvariants", &kClsidPortableDevicePropVariantCollection, &kIidPortableDevicePropVariantCollection},
};

class EachClass : public ComTest, public ::testing::WithParamInterface<ClassCase> {};

TEST_P(EachClass, AnswersForIUnknownAndItsOwnInterfaceOnlyAndCountsReferences) {
    const auto& c = GetParam();
    auto object = make<IUnknown>(*c.clsid, kIidUnknown);
    ASSERT_TRUE(object) << c.name;
    EXPECT_EQ(references(object.get()), 1u);
    Ref<IUnknown> own;
    ASSERT_EQ(object->QueryInterface(*c.iid, reinterpret_cast<void**>(own.put())), S_OK);
    EXPECT_EQ(references(object.get()), 2u);
    own = Ref<IUnknown>();
    EXPECT_EQ(references(object.get()), 1u);
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(object->QueryInterface(kIidDispatch, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    const IID* wrong = c.iid == &kIidPortableDeviceValues ? &kIidPortableDeviceKeyCollection : &kIidPortableDeviceValues;
    EXPECT_EQ(object->QueryInterface(*wrong, &other), E_NOINTERFACE);
    EXPECT_EQ(object->QueryInterface(*c.iid, nullptr), E_POINTER);
    // While it lives the DLL stays; once the last is gone it may go.
    auto canUnload = library().get<NoArguments>("DllCanUnloadNow");
    ASSERT_TRUE(canUnload);
    EXPECT_EQ(canUnload(), S_FALSE);
    object = Ref<IUnknown>();
    EXPECT_EQ(canUnload(), S_OK);
}

INSTANTIATE_TEST_SUITE_P(Classes, EachClass, ::testing::ValuesIn(kClasses),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(ComTest, TheFactoriesRefuseAggregationAndUnknownClasses) {
    auto getClassObject = library().get<GetClassObject>("DllGetClassObject");
    ASSERT_TRUE(getClassObject);
    Ref<IClassFactory> factory;
    ASSERT_EQ(getClassObject(kClsidPortableDeviceValues, kIidClassFactory, reinterpret_cast<void**>(factory.put())), S_OK);
    void* out = reinterpret_cast<void*>(1);
    auto outer = make<IUnknown>(kClsidPortableDeviceValues, kIidUnknown);
    EXPECT_EQ(factory->CreateInstance(outer.get(), kIidUnknown, &out), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(factory->CreateInstance(nullptr, kIidDispatch, &out), E_NOINTERFACE);
    EXPECT_EQ(getClassObject(kIidDispatch, kIidClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(getClassObject(kClsidPortableDeviceValues, kIidClassFactory, nullptr), E_POINTER);
}

// --- values ------------------------------------------------------------------------------

constexpr PROPERTYKEY kKeyA = {{0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}}, 2};
constexpr PROPERTYKEY kKeyB = {{0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}}, 3};

struct TypedCase {
    const char* name;
    VARTYPE type;
    std::function<HRESULT(IPortableDeviceValues*)> set;
    std::function<HRESULT(IPortableDeviceValues*)> getAndCheck;  // S_OK when the value came back intact
};

const std::vector<TypedCase>& typedCases() {
    static const GUID guid = {0xABCDEF01, 0x1234, 0x5678, {9, 8, 7, 6, 5, 4, 3, 2}};
    static const std::vector<TypedCase> cases{
        {"string", VT_LPWSTR, [](auto* v) { return v->SetStringValue(kKeyA, L"Fujifilm X-T3"); },
         [](auto* v) {
             LPWSTR s = nullptr;
             HRESULT hr = v->GetStringValue(kKeyA, &s);
             if (SUCCEEDED(hr) && std::wstring(s) != L"Fujifilm X-T3") hr = E_FAIL;
             CoTaskMemFree(s);
             return hr;
         }},
        {"uint", VT_UI4, [](auto* v) { return v->SetUnsignedIntegerValue(kKeyA, 0xFFFFFFF0u); },
         [](auto* v) {
             ULONG x = 0;
             HRESULT hr = v->GetUnsignedIntegerValue(kKeyA, &x);
             return SUCCEEDED(hr) && x != 0xFFFFFFF0u ? E_FAIL : hr;
         }},
        {"int", VT_I4, [](auto* v) { return v->SetSignedIntegerValue(kKeyA, -7); },
         [](auto* v) {
             LONG x = 0;
             HRESULT hr = v->GetSignedIntegerValue(kKeyA, &x);
             return SUCCEEDED(hr) && x != -7 ? E_FAIL : hr;
         }},
        {"ui8", VT_UI8, [](auto* v) { return v->SetUnsignedLargeIntegerValue(kKeyA, 0x1'0000'0001ull); },
         [](auto* v) {
             ULONGLONG x = 0;
             HRESULT hr = v->GetUnsignedLargeIntegerValue(kKeyA, &x);
             return SUCCEEDED(hr) && x != 0x1'0000'0001ull ? E_FAIL : hr;
         }},
        {"i8", VT_I8, [](auto* v) { return v->SetSignedLargeIntegerValue(kKeyA, -0x1'0000'0001ll); },
         [](auto* v) {
             LONGLONG x = 0;
             HRESULT hr = v->GetSignedLargeIntegerValue(kKeyA, &x);
             return SUCCEEDED(hr) && x != -0x1'0000'0001ll ? E_FAIL : hr;
         }},
        {"error", VT_ERROR, [](auto* v) { return v->SetErrorValue(kKeyA, kBusy); },
         [](auto* v) {
             HRESULT x = S_OK;
             HRESULT hr = v->GetErrorValue(kKeyA, &x);
             return SUCCEEDED(hr) && x != kBusy ? E_FAIL : hr;
         }},
        {"bool", VT_BOOL, [](auto* v) { return v->SetBoolValue(kKeyA, TRUE); },
         [](auto* v) {
             WINBOOL x = FALSE;
             HRESULT hr = v->GetBoolValue(kKeyA, &x);
             return SUCCEEDED(hr) && !x ? E_FAIL : hr;
         }},
        {"guid", VT_CLSID, [](auto* v) { return v->SetGuidValue(kKeyA, guid); },
         [](auto* v) {
             GUID x{};
             HRESULT hr = v->GetGuidValue(kKeyA, &x);
             return SUCCEEDED(hr) && !sameGuid(x, guid) ? E_FAIL : hr;
         }},
        {"buffer", VT_VECTOR | VT_UI1,
         [](auto* v) {
             BYTE bytes[] = {0, 1, 2, 0xFF};
             return v->SetBufferValue(kKeyA, bytes, sizeof bytes);
         },
         [](auto* v) {
             BYTE* bytes = nullptr;
             DWORD size = 0;
             HRESULT hr = v->GetBufferValue(kKeyA, &bytes, &size);
             const BYTE want[] = {0, 1, 2, 0xFF};
             if (SUCCEEDED(hr) && (size != 4 || std::memcmp(bytes, want, 4) != 0)) hr = E_FAIL;
             CoTaskMemFree(bytes);
             return hr;
         }},
    };
    return cases;
}

class TypedValue : public ComTest, public ::testing::WithParamInterface<std::size_t> {};

// Each type round-trips through its own getter, is of its own VARTYPE, and every other
// type's getter refuses it.
TEST_P(TypedValue, RoundTripsAndOtherGettersRefuseIt) {
    const auto& c = typedCases()[GetParam()];
    auto values = make<IPortableDeviceValues>(kClsidPortableDeviceValues, kIidPortableDeviceValues);
    ASSERT_TRUE(values);
    ASSERT_EQ(c.set(values.get()), S_OK) << c.name;
    EXPECT_EQ(c.getAndCheck(values.get()), S_OK) << c.name;
    PropVar raw;
    ASSERT_EQ(values->GetValue(kKeyA, &raw), S_OK);
    EXPECT_EQ(raw.get().vt, c.type) << c.name;
    for (const auto& other : typedCases())
        if (other.type != c.type) {
            EXPECT_EQ(other.getAndCheck(values.get()), DISP_E_TYPEMISMATCH) << c.name << " read as " << other.name;
        }
    DWORD count = 0;
    values->GetCount(&count);
    EXPECT_EQ(count, 1u);
}

INSTANTIATE_TEST_SUITE_P(Types, TypedValue, ::testing::Range<std::size_t>(0, 9),
                         [](const auto& param) { return std::string(typedCases()[param.param].name); });

TEST_F(ComTest, ValuesAreCopiedInAndOutAndMissingKeysAreNotFound) {
    auto values = make<IPortableDeviceValues>(kClsidPortableDeviceValues, kIidPortableDeviceValues);
    ASSERT_TRUE(values);
    wchar_t text[] = L"first";
    PROPVARIANT in{};
    in.vt = VT_LPWSTR;
    in.pwszVal = text;
    ASSERT_EQ(values->SetValue(kKeyA, &in), S_OK);
    text[0] = L'X';  // the caller's string changes; the kept copy does not
    PropVar out;
    ASSERT_EQ(values->GetValue(kKeyA, &out), S_OK);
    EXPECT_EQ(std::wstring(out.get().pwszVal), L"first");
    EXPECT_NE(out.get().pwszVal, text);
    PropVar again;
    ASSERT_EQ(values->GetValue(kKeyA, &again), S_OK);
    EXPECT_NE(again.get().pwszVal, out.get().pwszVal);  // each caller gets its own

    ULONG n = 0;
    EXPECT_EQ(values->GetUnsignedIntegerValue(kKeyB, &n), kNotFound);
    EXPECT_EQ(values->GetValue(kKeyB, &again), kNotFound);
    // Setting a key again replaces it.
    EXPECT_EQ(values->SetUnsignedIntegerValue(kKeyA, 5), S_OK);
    DWORD count = 0;
    values->GetCount(&count);
    EXPECT_EQ(count, 1u);
    PROPERTYKEY key{};
    PropVar at;
    EXPECT_EQ(values->GetAt(0, &key, &at), S_OK);
    EXPECT_TRUE(sameKey(key, kKeyA));
    EXPECT_EQ(at.get().ulVal, 5u);
    EXPECT_EQ(values->GetAt(1, &key, nullptr), E_INVALIDARG);
    EXPECT_EQ(values->RemoveValue(kKeyA), S_OK);
    values->GetCount(&count);
    EXPECT_EQ(count, 0u);
}

// Null pointers from the client are refused, never followed.
TEST_F(ComTest, NullPointersAreRefused) {
    auto values = make<IPortableDeviceValues>(kClsidPortableDeviceValues, kIidPortableDeviceValues);
    auto keys = make<IPortableDeviceKeyCollection>(kClsidPortableDeviceKeyCollection, kIidPortableDeviceKeyCollection);
    auto list = make<IPortableDevicePropVariantCollection>(kClsidPortableDevicePropVariantCollection,
                                                           kIidPortableDevicePropVariantCollection);
    auto manager = make<IPortableDeviceManager>(kClsidPortableDeviceManager, kIidPortableDeviceManager);
    auto device = make<IPortableDevice>(kClsidPortableDevice, kIidPortableDevice);
    ASSERT_TRUE(values && keys && list && manager && device);
    values->SetUnsignedIntegerValue(kKeyA, 1);
    const std::vector<std::pair<const char*, std::function<HRESULT()>>> calls{
        {"Values::GetCount", [&] { return values->GetCount(nullptr); }},
        {"Values::GetAt", [&] { return values->GetAt(0, nullptr, nullptr); }},
        {"Values::SetValue", [&] { return values->SetValue(kKeyA, nullptr); }},
        {"Values::GetValue", [&] { return values->GetValue(kKeyA, nullptr); }},
        {"Values::SetStringValue", [&] { return values->SetStringValue(kKeyA, nullptr); }},
        {"Values::GetStringValue", [&] { return values->GetStringValue(kKeyA, nullptr); }},
        {"Values::GetUnsignedIntegerValue", [&] { return values->GetUnsignedIntegerValue(kKeyA, nullptr); }},
        {"Values::GetBufferValue", [&] { return values->GetBufferValue(kKeyA, nullptr, nullptr); }},
        {"Values::SetBufferValue", [&] { return values->SetBufferValue(kKeyA, nullptr, 4); }},
        {"Values::SetIUnknownValue", [&] { return values->SetIUnknownValue(kKeyA, nullptr); }},
        {"Values::GetIUnknownValue", [&] { return values->GetIUnknownValue(kKeyA, nullptr); }},
        {"Keys::GetAt", [&] { return keys->GetAt(0, nullptr); }},
        {"Keys::GetCount", [&] { return keys->GetCount(nullptr); }},
        {"PropVariants::Add", [&] { return list->Add(nullptr); }},
        {"PropVariants::GetAt", [&] { return list->GetAt(0, nullptr); }},
        {"PropVariants::GetType", [&] { return list->GetType(nullptr); }},
        {"Manager::GetDevices", [&] { return manager->GetDevices(nullptr, nullptr); }},
        {"Manager::GetDeviceFriendlyName", [&] { return manager->GetDeviceFriendlyName(nullptr, nullptr, nullptr); }},
        {"Device::Open", [&] { return device->Open(nullptr, values.get()); }},
        {"Device::Open client", [&] { return device->Open(L"\\\\?\\anything", nullptr); }},
        {"Device::SendCommand", [&] { return device->SendCommand(0, nullptr, nullptr); }},
        {"Device::Content", [&] { return device->Content(nullptr); }},
        {"Device::GetPnPDeviceID", [&] { return device->GetPnPDeviceID(nullptr); }},
    };
    for (const auto& [name, call] : calls) EXPECT_EQ(call(), E_POINTER) << name;
}

TEST_F(ComTest, AnInterfaceValueIsHeldWhileKeptAndGivenBackAsAsked) {
    auto values = make<IPortableDeviceValues>(kClsidPortableDeviceValues, kIidPortableDeviceValues);
    auto list = make<IPortableDevicePropVariantCollection>(kClsidPortableDevicePropVariantCollection,
                                                           kIidPortableDevicePropVariantCollection);
    ASSERT_TRUE(values && list);
    ASSERT_EQ(values->SetIPortableDevicePropVariantCollectionValue(kKeyA, list.get()), S_OK);
    EXPECT_EQ(references(list.get()), 2u);
    Ref<IPortableDevicePropVariantCollection> back;
    ASSERT_EQ(values->GetIPortableDevicePropVariantCollectionValue(kKeyA, back.put()), S_OK);
    EXPECT_EQ(back.get(), list.get());
    EXPECT_EQ(references(list.get()), 3u);
    back = {};
    // Asked for as what it is not.
    Ref<IPortableDeviceKeyCollection> wrong;
    EXPECT_EQ(values->GetIPortableDeviceKeyCollectionValue(kKeyA, wrong.put()), E_NOINTERFACE);
    EXPECT_FALSE(wrong);
    ASSERT_EQ(values->RemoveValue(kKeyA), S_OK);
    EXPECT_EQ(references(list.get()), 1u);
    // Released with the map that held it.
    values->SetIUnknownValue(kKeyB, list.get());
    values = {};
    EXPECT_EQ(references(list.get()), 1u);
}

TEST_F(ComTest, CollectionsKeepOrderAndRefuseIndexesPastTheirEnd) {
    auto keys = make<IPortableDeviceKeyCollection>(kClsidPortableDeviceKeyCollection, kIidPortableDeviceKeyCollection);
    auto list = make<IPortableDevicePropVariantCollection>(kClsidPortableDevicePropVariantCollection,
                                                           kIidPortableDevicePropVariantCollection);
    ASSERT_TRUE(keys && list);
    keys->Add(kKeyA);
    keys->Add(kKeyB);
    PROPERTYKEY key{};
    ASSERT_EQ(keys->GetAt(1, &key), S_OK);
    EXPECT_TRUE(sameKey(key, kKeyB));
    EXPECT_EQ(keys->GetAt(2, &key), E_INVALIDARG);
    EXPECT_EQ(keys->RemoveAt(0), S_OK);
    ASSERT_EQ(keys->GetAt(0, &key), S_OK);
    EXPECT_TRUE(sameKey(key, kKeyB));
    EXPECT_EQ(keys->RemoveAt(5), E_INVALIDARG);

    VARTYPE type = VT_ILLEGAL;
    list->GetType(&type);
    EXPECT_EQ(type, VT_EMPTY);
    for (ULONG n : {7u, 8u}) {
        PROPVARIANT v{};
        v.vt = VT_UI4;
        v.ulVal = n;
        list->Add(&v);
    }
    list->GetType(&type);
    EXPECT_EQ(type, VT_UI4);
    ASSERT_EQ(list->ChangeType(VT_UI8), S_OK);
    PropVar second;
    ASSERT_EQ(list->GetAt(1, &second), S_OK);
    EXPECT_EQ(second.get().vt, VT_UI8);
    EXPECT_EQ(second.get().uhVal.QuadPart, 8u);
    // Out of range or of another kind: nothing is changed.
    EXPECT_EQ(list->ChangeType(VT_I1), S_OK);
    PROPVARIANT big{};
    big.vt = VT_UI4;
    big.ulVal = 300;
    list->Add(&big);
    EXPECT_EQ(list->ChangeType(VT_UI1), DISP_E_OVERFLOW);
    list->GetType(&type);
    EXPECT_EQ(type, VT_VARIANT);  // still the VT_I1s and the VT_UI4
    PropVar none;
    EXPECT_EQ(list->GetAt(3, &none), E_INVALIDARG);
    PROPVARIANT text{};
    text.vt = VT_LPWSTR;
    text.pwszVal = const_cast<LPWSTR>(L"x");
    list->Add(&text);
    EXPECT_EQ(list->ChangeType(VT_UI4), DISP_E_TYPEMISMATCH);
}

// --- registration ------------------------------------------------------------------------

// Outside Wine (as FRAMETICK_WPD_NOT_WINE makes it look) neither entry point touches
// the registry: the classes registered for this run stay as they are.
TEST_F(ComTest, RegistrationRefusesOutsideWine) {
    auto reg = library().get<NoArguments>("DllRegisterServer");
    auto unreg = library().get<NoArguments>("DllUnregisterServer");
    ASSERT_TRUE(reg && unreg);
    const auto server = [] {
        wchar_t path[MAX_PATH * 2] = {};
        DWORD size = sizeof path - sizeof(wchar_t);
        RegGetValueW(HKEY_CLASSES_ROOT, L"CLSID\\{0AF10CEC-2ECD-4B92-9581-34F6AE0637F3}\\InprocServer32", nullptr,
                     RRF_RT_REG_SZ, nullptr, path, &size);
        return std::wstring(path);
    };
    const std::wstring before = server();
    ASSERT_FALSE(before.empty()) << "the double is not registered in this prefix";
    SetEnvironmentVariableW(L"FRAMETICK_WPD_NOT_WINE", L"1");
    EXPECT_EQ(unreg(), E_ACCESSDENIED);
    EXPECT_EQ(reg(), E_ACCESSDENIED);
    SetEnvironmentVariableW(L"FRAMETICK_WPD_NOT_WINE", nullptr);
    EXPECT_EQ(server(), before);
}

// Registered "Both": created in place from a multithreaded and a single-threaded
// apartment alike.
TEST(Registered, ClassesAreCreatedFromBothApartmentKinds) {
    for (const DWORD apartment : {DWORD{COINIT_MULTITHREADED}, DWORD{COINIT_APARTMENTTHREADED}}) {
        std::thread([apartment] {
            ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, apartment)));
            for (const auto& c : kClasses) {
                IUnknown* object = nullptr;
                EXPECT_EQ(CoCreateInstance(*c.clsid, nullptr, CLSCTX_INPROC_SERVER, *c.iid,
                                           reinterpret_cast<void**>(&object)),
                          S_OK)
                    << c.name << (apartment == COINIT_MULTITHREADED ? " (MTA)" : " (STA)");
                if (object) object->Release();
            }
            CoUninitialize();
        }).join();
    }
}

}  // namespace
}  // namespace frametick::wpd::testdouble
