// The double's devices against the emulator: with-emulators.sh names a Fujifilm X-T3
// and an OM System OM-1 in FRAMETICK_WPD_PTPIP, in that order.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ComSupport.h"
#include "camera/ptp/Datasets.h"
#include "camera/wpd/WpdApi.h"

namespace frametick::wpd::testdouble {
namespace {

namespace mc = mtp_command;
namespace mp = mtp_property;
constexpr HRESULT kAlreadyOpened = static_cast<HRESULT>(0x80042001);
constexpr HRESULT kNotOpen = static_cast<HRESULT>(0x80042002);
constexpr HRESULT kNotSupportedResult = static_cast<HRESULT>(0x80070032);
constexpr HRESULT kTooSmall = static_cast<HRESULT>(0x8007007A);
constexpr std::uint16_t kGetDeviceInfo = 0x1001;
constexpr std::uint16_t kOpenSession = 0x1002;
constexpr std::uint16_t kCloseSession = 0x1003;
constexpr std::uint16_t kGetDevicePropValue = 0x1015;
constexpr std::uint16_t kFujifilmShotCount = 0xD310;
constexpr std::uint16_t kUnknownProperty = 0xD3FF;
constexpr std::uint16_t kResponseOk = 0x2001;
constexpr std::uint16_t kDevicePropNotSupported = 0x200A;
constexpr std::uint32_t kXt3ShotCountValue = 886767616;

template <typename T>
Ref<T> create(const CLSID& clsid, const IID& iid) {
    Ref<T> object;
    CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, reinterpret_cast<void**>(object.put()));
    return object;
}

Ref<IPortableDeviceValues> newValues() {
    return create<IPortableDeviceValues>(kClsidPortableDeviceValues, kIidPortableDeviceValues);
}

std::vector<std::wstring> deviceIds(IPortableDeviceManager* manager) {
    DWORD n = 0;
    if (FAILED(manager->GetDevices(nullptr, &n))) return {};
    std::vector<LPWSTR> raw(n);
    if (n == 0 || FAILED(manager->GetDevices(raw.data(), &n))) return {};
    std::vector<std::wstring> ids;
    for (DWORD i = 0; i < n; ++i) {
        ids.emplace_back(raw[i]);
        CoTaskMemFree(raw[i]);
    }
    return ids;
}

// What a command answered: SendCommand's own result and its results.
struct Answer {
    HRESULT hr = E_FAIL;
    Ref<IPortableDeviceValues> results;
    HRESULT inResults() const {
        HRESULT r = E_FAIL;
        if (results) results->GetErrorValue(kCommandHresult, &r);
        return r;
    }
    ULONG uint(const PROPERTYKEY& key) const {
        ULONG v = 0xDEADBEEF;
        if (results) results->GetUnsignedIntegerValue(key, &v);
        return v;
    }
};

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
        manager_ = create<IPortableDeviceManager>(kClsidPortableDeviceManager, kIidPortableDeviceManager);
        ASSERT_TRUE(manager_) << "the double is not registered";
        ids_ = deviceIds(manager_.get());
        ASSERT_EQ(ids_.size(), 2u) << "FRAMETICK_WPD_PTPIP should name two responders";
    }
    void TearDown() override {
        for (const wchar_t* knob : {L"FRAMETICK_WPD_UNKNOWN_SIZE", L"FRAMETICK_WPD_FAIL_IN_RESULTS", L"FRAMETICK_WPD_BUSY",
                                    L"FRAMETICK_WPD_DENY_FIRST_OPEN", L"FRAMETICK_WPD_DROP_AFTER", L"FRAMETICK_WPD_PHONE"})
            SetEnvironmentVariableW(knob, nullptr);
        device_ = {};
        manager_ = {};
        // Every object the double made for the test is gone with the test's references:
        // none leaked, nothing held another.
        using CanUnload = HRESULT(STDAPICALLTYPE*)();
        const HMODULE dll = GetModuleHandleW(L"PortableDeviceDouble.dll");
        ASSERT_TRUE(dll);
        const auto canUnload = reinterpret_cast<CanUnload>(reinterpret_cast<void*>(GetProcAddress(dll, "DllCanUnloadNow")));
        ASSERT_TRUE(canUnload);
        EXPECT_EQ(canUnload(), S_OK) << "objects of the double outlived the test";
        CoUninitialize();
    }

    Ref<IPortableDevice> open(const std::wstring& id, HRESULT* result = nullptr) {
        auto device = create<IPortableDevice>(kClsidPortableDeviceFtm, kIidPortableDevice);
        auto client = newValues();
        client->SetStringValue(client_property::kName, L"frametick-wpd-double-tests");
        client->SetUnsignedIntegerValue(client_property::kDesiredAccess, GENERIC_READ);
        const HRESULT hr = device->Open(id.c_str(), client.get());
        if (result) *result = hr;
        else EXPECT_EQ(hr, S_OK);
        return device;
    }

    static Answer send(IPortableDevice* device, DWORD command, const std::function<void(IPortableDeviceValues*)>& fill) {
        auto parameters = newValues();
        parameters->SetGuidValue(kCommandCategory, kMtpExtFmtid);
        parameters->SetUnsignedIntegerValue(kCommandId, command);
        fill(parameters.get());
        Answer answer;
        answer.hr = device->SendCommand(0, parameters.get(), answer.results.put());
        return answer;
    }
    static void operation(IPortableDeviceValues* p, std::uint16_t code, std::vector<ULONG> params) {
        p->SetUnsignedIntegerValue(mp::kOperationCode, code);
        auto list = create<IPortableDevicePropVariantCollection>(kClsidPortableDevicePropVariantCollection,
                                                                 kIidPortableDevicePropVariantCollection);
        for (ULONG v : params) {
            PROPVARIANT item{};
            item.vt = VT_UI4;
            item.ulVal = v;
            list->Add(&item);
        }
        p->SetIPortableDevicePropVariantCollectionValue(mp::kOperationParams, list.get());
    }

    struct Reading {
        Answer start;
        ULONGLONG total = 0;
        std::vector<std::uint8_t> data;
        Answer end;
    };
    // An operation with a data phase, its data read `chunk` bytes at a time.
    static Reading read(IPortableDevice* device, std::uint16_t code, std::vector<ULONG> params, DWORD chunk = 100) {
        Reading r;
        r.start = send(device, mc::kExecuteWithDataToRead, [&](auto* p) { operation(p, code, params); });
        if (r.start.hr != S_OK || r.start.inResults() != S_OK) return r;
        LPWSTR context = nullptr;
        r.start.results->GetStringValue(mp::kTransferContext, &context);
        r.start.results->GetUnsignedLargeIntegerValue(mp::kTransferTotalDataSize, &r.total);
        const std::wstring ctx = context ? context : L"";
        CoTaskMemFree(context);
        for (int guard = 0; guard < 100000; ++guard) {
            std::vector<BYTE> buffer(chunk);
            Answer part = send(device, mc::kReadData, [&](auto* p) {
                p->SetStringValue(mp::kTransferContext, ctx.c_str());
                p->SetUnsignedIntegerValue(mp::kTransferNumBytesToRead, chunk);
                p->SetBufferValue(mp::kTransferData, buffer.data(), chunk);
            });
            if (part.hr != S_OK) break;
            BYTE* bytes = nullptr;
            DWORD size = 0;
            part.results->GetBufferValue(mp::kTransferData, &bytes, &size);
            EXPECT_EQ(part.uint(mp::kTransferNumBytesRead), size);
            r.data.insert(r.data.end(), bytes, bytes + size);
            CoTaskMemFree(bytes);
            if (size == 0) break;
        }
        r.end = send(device, mc::kEndDataTransfer, [&](auto* p) { p->SetStringValue(mp::kTransferContext, ctx.c_str()); });
        return r;
    }

    Ref<IPortableDeviceManager> manager_;
    std::vector<std::wstring> ids_;
    Ref<IPortableDevice> device_;
};

TEST_F(DeviceTest, TheManagerNamesEachCameraFromItsDeviceInfo) {
    struct Want {
        const wchar_t* name;
        const wchar_t* manufacturer;
    };
    const Want want[] = {{L"X-T3", L"FUJIFILM"}, {L"OM-1", L"OMSYSTEM"}};
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(ids_[i].rfind(L"\\\\?\\frametick-double#ptpip#", 0), 0u);
        DWORD length = 0;
        ASSERT_EQ(manager_->GetDeviceFriendlyName(ids_[i].c_str(), nullptr, &length), S_OK);
        EXPECT_EQ(length, std::wstring(want[i].name).size() + 1);
        std::wstring name(length, L'\0');
        ASSERT_EQ(manager_->GetDeviceFriendlyName(ids_[i].c_str(), name.data(), &length), S_OK);
        EXPECT_STREQ(name.c_str(), want[i].name);
        wchar_t small[2];
        DWORD room = 2;
        EXPECT_EQ(manager_->GetDeviceManufacturer(ids_[i].c_str(), small, &room), kTooSmall);
        EXPECT_EQ(room, std::wstring(want[i].manufacturer).size() + 1);
        std::wstring maker(room, L'\0');
        ASSERT_EQ(manager_->GetDeviceManufacturer(ids_[i].c_str(), maker.data(), &room), S_OK);
        EXPECT_STREQ(maker.c_str(), want[i].manufacturer);
    }
    DWORD length = 0;
    EXPECT_EQ(manager_->GetDeviceFriendlyName(L"\\\\?\\no-such-device", nullptr, &length), kNotFound);
    // A buffer for one device takes one.
    LPWSTR one = nullptr;
    DWORD n = 1;
    ASSERT_EQ(manager_->GetDevices(&one, &n), S_OK);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(std::wstring(one), ids_[0]);
    CoTaskMemFree(one);
}

TEST_F(DeviceTest, ThePhoneIsListedFirstAndSaysItIsAPhone) {
    SetEnvironmentVariableW(L"FRAMETICK_WPD_PHONE", L"1");
    ASSERT_EQ(manager_->RefreshDeviceList(), S_OK);
    const auto ids = deviceIds(manager_.get());
    ASSERT_EQ(ids.size(), 3u);
    auto phone = open(ids[0]);
    Ref<IPortableDeviceContent> content;
    ASSERT_EQ(phone->Content(content.put()), S_OK);
    Ref<IPortableDeviceProperties> properties;
    ASSERT_EQ(content->Properties(properties.put()), S_OK);
    Ref<IPortableDeviceValues> values;
    ASSERT_EQ(properties->GetValues(kDeviceObjectId, nullptr, values.put()), S_OK);
    ULONG type = 0;
    ASSERT_EQ(values->GetUnsignedIntegerValue(device_property::kType, &type), S_OK);
    EXPECT_EQ(type, device_type::kPhone);
}

TEST_F(DeviceTest, TheDeviceTextsComeFromDeviceInfoAndAnUnknownKeyIsAnError) {
    device_ = open(ids_[0]);
    Ref<IPortableDeviceContent> content;
    ASSERT_EQ(device_->Content(content.put()), S_OK);
    Ref<IPortableDeviceProperties> properties;
    ASSERT_EQ(content->Properties(properties.put()), S_OK);
    auto keys = create<IPortableDeviceKeyCollection>(kClsidPortableDeviceKeyCollection, kIidPortableDeviceKeyCollection);
    const PROPERTYKEY unknown = key(kDeviceFmtid, 4);  // the power level: not served
    for (const auto& k : {device_property::kManufacturer, device_property::kModel, device_property::kFirmwareVersion,
                          device_property::kSerialNumber, device_property::kType, unknown})
        keys->Add(k);
    Ref<IPortableDeviceValues> values;
    ASSERT_EQ(properties->GetValues(kDeviceObjectId, keys.get(), values.put()), S_FALSE);
    const auto text = [&](const PROPERTYKEY& k) {
        LPWSTR s = nullptr;
        std::wstring out = SUCCEEDED(values->GetStringValue(k, &s)) && s ? s : L"(none)";
        CoTaskMemFree(s);
        return out;
    };
    EXPECT_EQ(text(device_property::kManufacturer), L"FUJIFILM");
    EXPECT_EQ(text(device_property::kModel), L"X-T3");
    EXPECT_EQ(text(device_property::kFirmwareVersion), L"4.10");
    EXPECT_EQ(text(device_property::kSerialNumber), L"94A51234");
    ULONG type = 99;
    EXPECT_EQ(values->GetUnsignedIntegerValue(device_property::kType, &type), S_OK);
    EXPECT_EQ(type, device_type::kCamera);
    HRESULT error = S_OK;
    EXPECT_EQ(values->GetErrorValue(unknown, &error), S_OK);
    EXPECT_TRUE(FAILED(error));
    Ref<IPortableDeviceValues> none;
    EXPECT_EQ(properties->GetValues(L"o12", keys.get(), none.put()), kNotFound);
    // Once closed, the device has nothing to say.
    device_->Close();
    EXPECT_EQ(properties->GetValues(kDeviceObjectId, keys.get(), none.put()), kNotOpen);
}

TEST_F(DeviceTest, OpenAndCloseFollowTheDevicesState) {
    auto device = create<IPortableDevice>(kClsidPortableDevice, kIidPortableDevice);
    auto client = newValues();
    EXPECT_EQ(send(device.get(), mc::kExecuteWithoutDataPhase, [](auto*) {}).hr, kNotOpen);
    Ref<IPortableDeviceContent> content;
    EXPECT_EQ(device->Content(content.put()), kNotOpen);
    EXPECT_EQ(device->Open(L"\\\\?\\frametick-double#ptpip#127.0.0.1:1", client.get()), kNotFound);
    ASSERT_EQ(device->Open(ids_[1].c_str(), client.get()), S_OK);
    EXPECT_EQ(device->Open(ids_[1].c_str(), client.get()), kAlreadyOpened);
    EXPECT_EQ(device->Close(), S_OK);
    EXPECT_EQ(device->Close(), S_OK);
    EXPECT_EQ(device->Open(ids_[1].c_str(), client.get()), S_OK);  // and again
}

TEST_F(DeviceTest, AnOperationsDataIsReadInPiecesAndItsResponseComesAtTheEnd) {
    device_ = open(ids_[0]);
    const auto r = read(device_.get(), kGetDeviceInfo, {});
    ASSERT_EQ(r.start.hr, S_OK);
    EXPECT_EQ(r.start.inResults(), S_OK);
    EXPECT_EQ(r.total, r.data.size());
    EXPECT_GT(r.data.size(), 100u);  // more than one piece
    ASSERT_EQ(r.end.hr, S_OK);
    EXPECT_EQ(r.end.inResults(), S_OK);
    EXPECT_EQ(r.end.uint(mp::kResponseCode), kResponseOk);
    const auto info = ptp::decodeDeviceInfo(r.data);
    EXPECT_EQ(info.model, "X-T3");

    const auto count = read(device_.get(), kGetDevicePropValue, {kFujifilmShotCount}, 4096);
    ASSERT_EQ(count.data.size(), 4u);
    EXPECT_EQ(count.data[0] | count.data[1] << 8 | count.data[2] << 16 | static_cast<std::uint32_t>(count.data[3]) << 24,
              kXt3ShotCountValue);
}

// A refused operation has no data phase: a total size of 0, and the response at the end.
TEST_F(DeviceTest, ARefusedOperationHasNoDataAndItsResponseComesAtTheEnd) {
    device_ = open(ids_[0]);
    const auto r = read(device_.get(), kGetDevicePropValue, {kUnknownProperty});
    ASSERT_EQ(r.start.hr, S_OK);
    EXPECT_EQ(r.total, 0u);
    EXPECT_TRUE(r.data.empty());
    EXPECT_EQ(r.end.uint(mp::kResponseCode), kDevicePropNotSupported);
}

TEST_F(DeviceTest, TheClientsOwnSessionOperationsAreRefused) {
    device_ = open(ids_[0]);
    for (std::uint16_t code : {kOpenSession, kCloseSession}) {
        const auto a = send(device_.get(), mc::kExecuteWithoutDataPhase, [&](auto* p) { operation(p, code, {1}); });
        EXPECT_EQ(a.hr, kNotSupportedResult) << std::hex << code;
        EXPECT_FALSE(a.results);
    }
    // The session the driver opened is still there.
    EXPECT_EQ(read(device_.get(), kGetDevicePropValue, {kFujifilmShotCount}).end.uint(mp::kResponseCode), kResponseOk);
}

TEST_F(DeviceTest, BadCommandsAreRefused) {
    device_ = open(ids_[0]);
    const std::vector<std::pair<const char*, std::function<void(IPortableDeviceValues*)>>> bad{
        {"no operation code", [](auto*) {}},
        {"six parameters", [](auto* p) { operation(p, kGetDevicePropValue, {1, 2, 3, 4, 5, 6}); }},
        {"a string parameter",
         [](auto* p) {
             p->SetUnsignedIntegerValue(mp::kOperationCode, kGetDevicePropValue);
             auto list = create<IPortableDevicePropVariantCollection>(kClsidPortableDevicePropVariantCollection,
                                                                      kIidPortableDevicePropVariantCollection);
             PROPVARIANT v{};
             v.vt = VT_LPWSTR;
             v.pwszVal = const_cast<LPWSTR>(L"0xD310");
             list->Add(&v);
             p->SetIPortableDevicePropVariantCollectionValue(mp::kOperationParams, list.get());
         }},
    };
    for (const auto& [name, fill] : bad) EXPECT_EQ(send(device_.get(), mc::kExecuteWithDataToRead, fill).hr, E_INVALIDARG) << name;
    const auto unknownContext = [](auto* p) {
        p->SetStringValue(mp::kTransferContext, L"no-such-transfer");
        p->SetUnsignedIntegerValue(mp::kTransferNumBytesToRead, 4);
        BYTE b[4];
        p->SetBufferValue(mp::kTransferData, b, 4);
    };
    EXPECT_EQ(send(device_.get(), mc::kReadData, unknownContext).hr, E_INVALIDARG);
    EXPECT_EQ(send(device_.get(), mc::kEndDataTransfer, unknownContext).hr, E_INVALIDARG);
    EXPECT_EQ(send(device_.get(), 11, [](auto*) {}).hr, kNotSupportedResult);
}

// --- the faults the knobs make -------------------------------------------------------------

TEST_F(DeviceTest, AnUnknownTotalSizeStillGivesTheDataThere) {
    SetEnvironmentVariableW(L"FRAMETICK_WPD_UNKNOWN_SIZE", L"0x1001");
    device_ = open(ids_[0]);
    const auto r = read(device_.get(), kGetDeviceInfo, {}, 4096);
    EXPECT_EQ(r.total, 0xFFFFFFFFu);
    EXPECT_EQ(ptp::decodeDeviceInfo(r.data).model, "X-T3");
    EXPECT_NE(read(device_.get(), kGetDevicePropValue, {kFujifilmShotCount}).total, 0xFFFFFFFFu);  // that code only
}

TEST_F(DeviceTest, AFailureInTheResultsComesWithSOk) {
    SetEnvironmentVariableW(L"FRAMETICK_WPD_FAIL_IN_RESULTS", L"1015");
    device_ = open(ids_[0]);
    const auto r = read(device_.get(), kGetDevicePropValue, {kFujifilmShotCount});
    EXPECT_EQ(r.start.hr, S_OK);
    EXPECT_EQ(r.start.inResults(), kGenFailure);
    EXPECT_EQ(read(device_.get(), kGetDeviceInfo, {}).end.inResults(), S_OK);
}

TEST_F(DeviceTest, ABusyDeviceAnswersBusyForTheFirstCommandsThenServes) {
    SetEnvironmentVariableW(L"FRAMETICK_WPD_BUSY", L"2");
    device_ = open(ids_[0]);
    const auto info = [&] { return send(device_.get(), mc::kExecuteWithDataToRead, [](auto* p) { operation(p, kGetDeviceInfo, {}); }); };
    EXPECT_EQ(info().hr, kBusy);
    EXPECT_EQ(info().hr, kBusy);
    const auto third = info();
    EXPECT_EQ(third.hr, S_OK);
    SetEnvironmentVariableW(L"FRAMETICK_WPD_BUSY", L"always");
    device_ = open(ids_[1]);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(info().hr, kBusy);
}

TEST_F(DeviceTest, TheFirstOpenIsDeniedAndTheNextSucceeds) {
    SetEnvironmentVariableW(L"FRAMETICK_WPD_DENY_FIRST_OPEN", L"1");
    HRESULT first = S_OK, second = S_OK;
    auto a = open(ids_[0], &first);
    auto b = open(ids_[0], &second);
    EXPECT_EQ(first, E_ACCESSDENIED);
    EXPECT_EQ(second, S_OK);
}

TEST_F(DeviceTest, ADroppedConnectionFailsEveryLaterCommand) {
    SetEnvironmentVariableW(L"FRAMETICK_WPD_DROP_AFTER", L"1");
    device_ = open(ids_[1]);
    const auto info = [&] { return send(device_.get(), mc::kExecuteWithDataToRead, [](auto* p) { operation(p, kGetDeviceInfo, {}); }).hr; };
    EXPECT_EQ(info(), S_OK);
    EXPECT_EQ(info(), kNotConnected);
    EXPECT_EQ(info(), kNotConnected);
    EXPECT_EQ(device_->Close(), S_OK);
}

}  // namespace
}  // namespace frametick::wpd::testdouble
