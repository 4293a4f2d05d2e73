#include "WpdDevice.h"

#include <vector>

#include "DeadlineWorker.h"

#include "camera/ptp/PtpTransport.h"

namespace frametick::wpd {
namespace {

// Who opens the device, as WPD asks every client to say.
constexpr wchar_t kClientName[] = L"Frametick";
constexpr DWORD kClientMajor = 1;
constexpr DWORD kClientMinor = 0;
constexpr DWORD kClientRevision = 2;

HRESULT createDevice(ComPtr<IPortableDevice>& device, bool& freeThreaded, DeviceClass which) {
    HRESULT result = CoCreateInstance(kClsidPortableDeviceFtm, nullptr, CLSCTX_INPROC_SERVER, kIidPortableDevice,
                                      device.outVoid());
    freeThreaded = SUCCEEDED(result);
    if (result == REGDB_E_CLASSNOTREG && which == DeviceClass::kEither)
        result = CoCreateInstance(kClsidPortableDevice, nullptr, CLSCTX_INPROC_SERVER, kIidPortableDevice,
                                  device.outVoid());
    return result;
}

HRESULT createCollection(ComPtr<IPortableDevicePropVariantCollection>& collection) {
    return CoCreateInstance(kClsidPortableDevicePropVariantCollection, nullptr, CLSCTX_INPROC_SERVER,
                            kIidPortableDevicePropVariantCollection, collection.outVoid());
}

std::string stringValue(IPortableDeviceValues& values, const PROPERTYKEY& key) {
    CoTaskMem<WCHAR> text;
    if (FAILED(values.GetStringValue(key, text.out())) || !text.get()) return {};
    return utf8(text.get(), wcslen(text.get()));
}

std::optional<std::uint32_t> uintValue(IPortableDeviceValues& values, const PROPERTYKEY& key) {
    ULONG value = 0;
    if (FAILED(values.GetUnsignedIntegerValue(key, &value))) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

// A parameter list: every member a VT_UI4, no more than PTP allows.
bool readParams(IPortableDeviceValues& results, std::vector<std::uint32_t>& params) {
    ComPtr<IPortableDevicePropVariantCollection> list;
    if (FAILED(results.GetIPortableDevicePropVariantCollectionValue(mtp_property::kResponseParams, list.out())) ||
        !list)
        return true;  // none given: an operation without response parameters
    DWORD count = 0;
    if (FAILED(list->GetCount(&count)) || count > ptp::kMaxOperationParams) return false;
    for (DWORD i = 0; i < count; ++i) {
        PropVariant value;
        if (FAILED(list->GetAt(i, value.out())) || value.get().vt != VT_UI4) return false;
        params.push_back(static_cast<std::uint32_t>(value.get().ulVal));
    }
    return true;
}

HRESULT fillRequest(const MtpRequest& request, IPortableDeviceValues& values) {
    HRESULT result = values.SetGuidValue(kCommandCategory, kMtpExtFmtid);
    if (SUCCEEDED(result)) result = values.SetUnsignedIntegerValue(kCommandId, request.command);
    if (FAILED(result)) return result;
    switch (request.command) {
    case mtp_command_id::kExecuteWithoutDataPhase:
    case mtp_command_id::kExecuteWithDataToRead: {
        result = values.SetUnsignedIntegerValue(mtp_property::kOperationCode, request.operation);
        ComPtr<IPortableDevicePropVariantCollection> params;
        if (SUCCEEDED(result)) result = createCollection(params);
        for (const std::uint32_t param : request.params) {
            if (FAILED(result)) break;
            PROPVARIANT value;
            PropVariantInit(&value);
            value.vt = VT_UI4;
            value.ulVal = param;
            result = params->Add(&value);  // a copy is kept; a VT_UI4 holds nothing to free
        }
        if (SUCCEEDED(result)) result = values.SetIPortableDevicePropVariantCollectionValue(mtp_property::kOperationParams, params.get());
        return result;
    }
    case mtp_command_id::kReadData: {
        result = values.SetStringValue(mtp_property::kTransferContext, request.context.c_str());
        if (SUCCEEDED(result)) result = values.SetUnsignedIntegerValue(mtp_property::kTransferNumBytesToRead, request.bytesToRead);
        // WPD asks for a buffer of that size, though the data comes back in the results.
        std::vector<BYTE> room(request.bytesToRead);
        if (SUCCEEDED(result)) result = values.SetBufferValue(mtp_property::kTransferData, room.data(), request.bytesToRead);
        return result;
    }
    case mtp_command_id::kEndDataTransfer:
        return values.SetStringValue(mtp_property::kTransferContext, request.context.c_str());
    default: return E_INVALIDARG;
    }
}

void readReply(const MtpRequest& request, IPortableDeviceValues& results, MtpReply& reply) {
    HRESULT common = S_OK;
    if (SUCCEEDED(results.GetErrorValue(kCommandHresult, &common))) reply.common = common;
    reply.responseCode = uintValue(results, mtp_property::kResponseCode);
    reply.responseParamsMalformed = !readParams(results, reply.responseParams);
    CoTaskMem<WCHAR> context;
    if (SUCCEEDED(results.GetStringValue(mtp_property::kTransferContext, context.out())) && context.get())
        reply.context = std::wstring(context.get());
    ULONGLONG total = 0;
    if (SUCCEEDED(results.GetUnsignedLargeIntegerValue(mtp_property::kTransferTotalDataSize, &total))) {
        reply.totalSize = total;
    } else if (const auto small = uintValue(results, mtp_property::kTransferTotalDataSize)) {
        reply.totalSize = *small;
    }
    reply.optimalBufferSize = uintValue(results, mtp_property::kOptimalTransferBufferSize);
    if (request.command != mtp_command_id::kReadData) return;
    reply.bytesRead = uintValue(results, mtp_property::kTransferNumBytesRead);
    CoTaskMem<BYTE> data;
    DWORD size = 0;
    if (FAILED(results.GetBufferValue(mtp_property::kTransferData, data.out(), &size)) || !data.get()) return;
    if (size > request.bytesToRead) {
        reply.dataTooLong = true;
        return;
    }
    reply.data.assign(data.get(), data.get() + size);
}

}  // namespace

std::string utf8(const wchar_t* text, std::size_t length) {
    if (length == 0) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring utf16(const std::string& text) {
    if (text.empty()) return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (size <= 0) return {};
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

HRESULT createValues(ComPtr<IPortableDeviceValues>& values) {
    return CoCreateInstance(kClsidPortableDeviceValues, nullptr, CLSCTX_INPROC_SERVER, kIidPortableDeviceValues,
                            values.outVoid());
}

HRESULT openDevice(const std::wstring& id, DWORD access, ComPtr<IPortableDevice>& device, bool* freeThreaded,
                   DeviceClass which) {
    bool ftm = false;
    ComPtr<IPortableDeviceValues> client;
    HRESULT result = createValues(client);
    if (SUCCEEDED(result)) result = client->SetStringValue(client_property::kName, kClientName);
    if (SUCCEEDED(result)) result = client->SetUnsignedIntegerValue(client_property::kMajorVersion, kClientMajor);
    if (SUCCEEDED(result)) result = client->SetUnsignedIntegerValue(client_property::kMinorVersion, kClientMinor);
    if (SUCCEEDED(result)) result = client->SetUnsignedIntegerValue(client_property::kRevision, kClientRevision);
    if (SUCCEEDED(result))
        result = client->SetUnsignedIntegerValue(client_property::kSecurityQualityOfService, SECURITY_IMPERSONATION);
    if (SUCCEEDED(result)) result = client->SetUnsignedIntegerValue(client_property::kDesiredAccess, access);
    if (SUCCEEDED(result)) result = createDevice(device, ftm, which);
    if (freeThreaded) *freeThreaded = ftm;
    if (SUCCEEDED(result)) result = device->Open(id.c_str(), client.get());
    if (FAILED(result)) device.reset();
    return result;
}

HRESULT readDeviceTexts(IPortableDevice& device, DeviceTexts& texts) {
    ComPtr<IPortableDeviceContent> content;
    ComPtr<IPortableDeviceProperties> properties;
    ComPtr<IPortableDeviceKeyCollection> keys;
    HRESULT result = device.Content(content.out());
    if (SUCCEEDED(result)) result = content->Properties(properties.out());
    if (SUCCEEDED(result))
        result = CoCreateInstance(kClsidPortableDeviceKeyCollection, nullptr, CLSCTX_INPROC_SERVER,
                                  kIidPortableDeviceKeyCollection, keys.outVoid());
    for (const PROPERTYKEY& key : {device_property::kType, device_property::kManufacturer, device_property::kModel})
        if (SUCCEEDED(result)) result = keys->Add(key);
    ComPtr<IPortableDeviceValues> values;
    if (SUCCEEDED(result)) result = properties->GetValues(kDeviceObjectId, keys.get(), values.out());
    // Some values may be missing (S_FALSE): each is read on its own.
    if (FAILED(result) || !values) return FAILED(result) ? result : E_POINTER;
    texts.type = uintValue(*values.get(), device_property::kType);
    texts.manufacturer = stringValue(*values.get(), device_property::kManufacturer);
    texts.model = stringValue(*values.get(), device_property::kModel);
    return S_OK;
}

// The watchdog's cancel runs on its own thread, in COM's free-threaded apartment;
// only the free-threaded device class may be called from there.
WpdSender::WpdSender()
    : watchdog_([this] {
          static thread_local const ComInit watchdogCom;
          if (device_ && freeThreaded_ && watchdogCom.ready()) device_->Cancel();
      }) {}

WpdSender::~WpdSender() {
    if (device_) device_->Close();
}

HRESULT WpdSender::open(const std::wstring& id, std::optional<std::chrono::steady_clock::time_point> until,
                        bool& tooSlow) {
    tooSlow = false;
    if (!com_.ready()) return com_.result();
    // The extension commands carry any operation, so WPD asks for both kinds of access.
    constexpr DWORD kAccess = GENERIC_READ | GENERIC_WRITE;
    // Cancel does not reach Open, and a driver may never answer it: opened on a thread
    // the reading stops waiting for. Only the free-threaded class may be handed over
    // from that thread's apartment to this one.
    auto opened = callBefore<ComInit>(until, [id] {
        OpenedDevice opening;
        opening.result = openDevice(id, kAccess, opening.device, nullptr, DeviceClass::kFreeThreadedOnly);
        return opening;
    });
    if (!opened) {
        tooSlow = true;
        return E_ABORT;
    }
    if (opened->result != REGDB_E_CLASSNOTREG) {
        freeThreaded_ = true;
        device_ = std::move(opened->device);
        return opened->result;
    }
    // Only the apartment class: opened on this thread, for as long as its driver takes.
    return openDevice(id, kAccess, device_, &freeThreaded_);
}

MtpReply WpdSender::send(const MtpRequest& request) {
    MtpReply reply;
    if (!device_) {
        reply.sent = E_POINTER;
        return reply;
    }
    ComPtr<IPortableDeviceValues> params;
    reply.sent = createValues(params);
    if (SUCCEEDED(reply.sent)) reply.sent = fillRequest(request, *params.get());
    if (FAILED(reply.sent)) return reply;
    ComPtr<IPortableDeviceValues> results;
    // Past the cut-off the watchdog cancels it; a device that cannot be cancelled
    // from another thread runs it as long as the driver does.
    reply.cutOff = watchdog_.run(freeThreaded_ ? cutOff_ : std::nullopt,
                                 [&] { reply.sent = device_->SendCommand(0, params.get(), results.out()); });
    if (results && !reply.cutOff) readReply(request, *results.get(), reply);
    return reply;
}

}  // namespace frametick::wpd
