// A portable device: a camera behind a PTP/IP responder, or the phone. Its driver
// owns the PTP session: Open opens it, Close closes it, and the client's own
// OpenSession or CloseSession is refused. The MTP extension commands carry every
// other operation; a data phase is read whole when the operation runs and handed out
// by READ_DATA, and a refused operation has no data (a total size of 0) with its
// response at END_DATA_TRANSFER, as with Windows' own MTP driver.

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <sstream>
#include <thread>

#include "Collections.h"
#include "ComSupport.h"
#include "Devices.h"
#include "PtpIpLink.h"
#include "camera/ptp/PtpCodes.h"

namespace frametick::wpd::testdouble {
namespace {

namespace mc = mtp_command;
namespace mp = mtp_property;

constexpr std::uint16_t kOpenSession = 0x1002;
constexpr std::uint16_t kCloseSession = 0x1003;
constexpr std::uint32_t kSessionId = 1;
// A data phase larger than this is no answer of a camera's to anything a reader asks.
constexpr std::size_t kMaxDataPhase = 64u << 20;
constexpr std::uint32_t kOptimalBufferSize = 256u << 10;
// What the total size says when the driver does not know it (an object of 4 GiB or more).
constexpr std::uint64_t kUnknownSize = 0xFFFFFFFFu;
constexpr HRESULT kFailedInResults = kGenFailure;
constexpr HRESULT kCancelled = static_cast<HRESULT>(0x800704C7);  // HRESULT_FROM_WIN32(ERROR_CANCELLED)
// A stalled command waits this long for a Cancel, then fails as a device that stopped
// answering: longer than any reading's deadline in the tests.
constexpr auto kStallCap = std::chrono::seconds(60);

// Knobs that hold for the whole process: counted across devices and reopenings.
std::atomic<std::uint32_t> busyAnswered{0};
std::atomic<bool> firstOpenDenied{false};

std::string hex(std::uint32_t value, int width = 4) {
    std::ostringstream out;
    out << "0x" << std::hex;
    out.width(width);
    out.fill('0');
    out << value;
    return out.str();
}

}  // namespace

HRESULT stallAt(const Knobs& knobs, StallPoint point, const std::string& what) {
    if (knobs.stallAt != point) return S_OK;
    logLine(knobs.log, what + " (stalled)");
    std::this_thread::sleep_for(kStallCap);
    logLine(knobs.log, what + " (stalled) -> " + hex(static_cast<std::uint32_t>(kSemTimeout), 8));
    return kSemTimeout;
}

namespace {

HRESULT transportError(ptp::TransportFailure why) {
    switch (why) {
    case ptp::TransportFailure::kLost: return kNotConnected;
    case ptp::TransportFailure::kTooSlow: return kSemTimeout;
    case ptp::TransportFailure::kBusy: return kBusy;
    default: return kGenFailure;
    }
}

struct Transfer {
    std::uint16_t operation = 0;
    std::vector<std::uint8_t> data;
    std::size_t position = 0;
    std::uint16_t responseCode = 0;
    std::vector<std::uint32_t> responseParams;
};

class Device;

class Properties final : public ComObject<IPortableDeviceProperties, kIidPortableDeviceProperties> {
public:
    explicit Properties(Device* device);
    ~Properties() override;
    HRESULT STDMETHODCALLTYPE GetSupportedProperties(LPCWSTR objectId, IPortableDeviceKeyCollection** keys) override;
    HRESULT STDMETHODCALLTYPE GetPropertyAttributes(LPCWSTR, REFPROPERTYKEY, IPortableDeviceValues**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetValues(LPCWSTR objectId, IPortableDeviceKeyCollection* keys,
                                        IPortableDeviceValues** values) override;
    HRESULT STDMETHODCALLTYPE SetValues(LPCWSTR, IPortableDeviceValues*, IPortableDeviceValues**) override {
        return E_ACCESSDENIED;  // the device's own properties are read-only
    }
    HRESULT STDMETHODCALLTYPE Delete(LPCWSTR, IPortableDeviceKeyCollection*) override { return E_ACCESSDENIED; }
    HRESULT STDMETHODCALLTYPE Cancel() override { return S_OK; }

private:
    Device* device_;  // one reference held
};

class Content final : public ComObject<IPortableDeviceContent, kIidPortableDeviceContent> {
public:
    explicit Content(Device* device);
    ~Content() override;
    HRESULT STDMETHODCALLTYPE EnumObjects(DWORD, LPCWSTR, IPortableDeviceValues*,
                                          IEnumPortableDeviceObjectIDsAny**) override {
        return E_NOTIMPL;  // the programs list a card through PTP operations
    }
    HRESULT STDMETHODCALLTYPE Properties(IPortableDeviceProperties** properties) override {
        if (!properties) return E_POINTER;
        *properties = new (std::nothrow) testdouble::Properties(device_);
        return *properties ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE Transfer(IPortableDeviceResourcesAny**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateObjectWithPropertiesOnly(IPortableDeviceValues*, LPWSTR*) override {
        return E_ACCESSDENIED;
    }
    HRESULT STDMETHODCALLTYPE CreateObjectWithPropertiesAndData(IPortableDeviceValues*, IStream**, DWORD*,
                                                                LPWSTR*) override {
        return E_ACCESSDENIED;
    }
    HRESULT STDMETHODCALLTYPE Delete(DWORD, IPortableDevicePropVariantCollection*,
                                     IPortableDevicePropVariantCollection**) override {
        return E_ACCESSDENIED;
    }
    HRESULT STDMETHODCALLTYPE GetObjectIDsFromPersistentUniqueIDs(IPortableDevicePropVariantCollection*,
                                                                  IPortableDevicePropVariantCollection**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Cancel() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Move(IPortableDevicePropVariantCollection*, LPCWSTR,
                                   IPortableDevicePropVariantCollection**) override {
        return E_ACCESSDENIED;
    }
    HRESULT STDMETHODCALLTYPE Copy(IPortableDevicePropVariantCollection*, LPCWSTR,
                                   IPortableDevicePropVariantCollection**) override {
        return E_ACCESSDENIED;
    }

private:
    Device* device_;  // one reference held
};

// The device's own texts, as its DeviceInfo gives them.
struct DeviceTexts {
    std::wstring manufacturer, model, firmware, serial;
    std::uint32_t type = device_type::kCamera;
};

class Device final : public ComObject<IPortableDevice, kIidPortableDevice> {
public:
    ~Device() override { Close(); }

    HRESULT STDMETHODCALLTYPE Open(LPCWSTR deviceId, IPortableDeviceValues* clientInfo) override {
        if (!deviceId || !clientInfo) return E_POINTER;
        std::lock_guard guard(lock_);
        if (open_) return kDeviceAlreadyOpened;
        knobs_ = readKnobs();
        const std::string id = narrow(deviceId);
        // The reading's Open asks to write too (the extension commands carry any
        // operation); the listing's, for the device's properties, only to read.
        ULONG access = GENERIC_READ;
        clientInfo->GetUnsignedIntegerValue(client_property::kDesiredAccess, &access);
        if ((access & GENERIC_WRITE) != 0)
            if (const HRESULT stalled = stallAt(knobs_, StallPoint::kOpen, "open " + id); FAILED(stalled)) return stalled;
        if (knobs_.denyFirstOpen && !firstOpenDenied.exchange(true)) {
            logLine(knobs_.log, "open " + id + " -> denied (FRAMETICK_WPD_DENY_FIRST_OPEN)");
            return E_ACCESSDENIED;
        }
        const auto devices = listDevices(knobs_);
        const auto entry = std::find_if(devices.begin(), devices.end(), [&](const auto& d) { return d.id == deviceId; });
        if (entry == devices.end()) {
            logLine(knobs_.log, "open " + id + " -> not listed");
            return kNotFound;
        }
        if (entry->phone) {
            texts_ = {kPhoneManufacturer, kPhoneModel, L"1.0", L"PHONE0001", device_type::kPhone};
        } else {
            std::string error;
            auto link = PtpIpLink::connect(entry->responder, error);
            if (!link) {
                warn("cannot open " + id + ": " + error);
                logLine(knobs_.log, "open " + id + " -> not connected");
                return kNotConnected;
            }
            const auto info = link->run(ptp::operation::kGetDeviceInfo, {}, true, kMaxDataPhase);
            std::optional<ptp::DeviceInfo> decoded;
            if (info && info->responseCode == ptp::kResponseOk) {
                try {
                    decoded = ptp::decodeDeviceInfo(info->data);
                } catch (const std::exception& e) {
                    warn(id + ": the DeviceInfo cannot be read: " + e.what());
                }
            }
            if (!decoded) {
                logLine(knobs_.log, "open " + id + " -> no DeviceInfo");
                return kGenFailure;
            }
            const auto session = link->run(kOpenSession, {kSessionId}, false, 0);
            if (!session || session->responseCode != ptp::kResponseOk) {
                warn(id + ": the camera refused OpenSession" +
                     (session ? " (" + hex(session->responseCode) + ")" : ": " + link->error()));
                logLine(knobs_.log, "open " + id + " -> session refused");
                return kGenFailure;
            }
            texts_ = {widen(decoded->manufacturer), widen(decoded->model), widen(decoded->deviceVersion),
                      widen(decoded->serialNumber), device_type::kCamera};
            link_ = std::move(link);
        }
        id_ = deviceId;
        phone_ = entry->phone;
        commands_ = 0;
        open_ = true;
        logLine(knobs_.log, "open " + id + " -> ok");
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE SendCommand(DWORD, IPortableDeviceValues* parameters,
                                          IPortableDeviceValues** results) override {
        if (!parameters || !results) return E_POINTER;
        *results = nullptr;
        const InFlight inFlight(*this);
        std::lock_guard guard(lock_);
        if (!open_) return kDeviceNotOpen;
        GUID category{};
        ULONG command = 0;
        if (FAILED(parameters->GetGuidValue(kCommandCategory, &category)) ||
            FAILED(parameters->GetUnsignedIntegerValue(kCommandId, &command)))
            return E_INVALIDARG;
        if (!sameGuid(category, kMtpExtFmtid)) return kNotSupported;
        ++commands_;
        std::string line = "command " + std::to_string(command);
        const HRESULT hr = dispatch(command, parameters, results, line);
        logLine(knobs_.log, line + " -> " + hex(static_cast<std::uint32_t>(hr), 8));
        return hr;
    }

    HRESULT STDMETHODCALLTYPE Content(IPortableDeviceContent** content) override {
        if (!content) return E_POINTER;
        *content = nullptr;
        std::lock_guard guard(lock_);
        if (!open_) return kDeviceNotOpen;
        *content = new (std::nothrow) testdouble::Content(this);
        return *content ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE Capabilities(IPortableDeviceCapabilitiesAny**) override { return E_NOTIMPL; }
    // From another thread, while a command runs: that command ends, failing with
    // ERROR_CANCELLED (a camera's link it was waiting on is dropped, as its state is
    // lost). Without a command running it does nothing. Never takes lock_, which the
    // running command holds.
    HRESULT STDMETHODCALLTYPE Cancel() override {
        if (!inFlight_.load()) return S_OK;
        {
            const std::lock_guard guard(stallLock_);
            cancelled_ = true;
        }
        stallWake_.notify_all();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Close() override {
        std::lock_guard guard(lock_);
        if (!open_) return S_OK;
        if (!transfers_.empty())
            logLine(knobs_.log, "close: " + std::to_string(transfers_.size()) + " transfer(s) never ended");
        transfers_.clear();
        if (link_ && !dropped_) link_->run(kCloseSession, {}, false, 0);
        link_.reset();
        open_ = false;
        dropped_ = false;
        logLine(knobs_.log, "close " + narrow(id_));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Advise(DWORD, IPortableDeviceEventCallbackAny*, IPortableDeviceValues*,
                                     LPWSTR*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Unadvise(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPnPDeviceID(LPWSTR* id) override {
        if (!id) return E_POINTER;
        *id = nullptr;
        std::lock_guard guard(lock_);
        if (!open_) return kDeviceNotOpen;
        *id = taskString(id_);
        return *id ? S_OK : E_OUTOFMEMORY;
    }

    // For Properties: the knobs of the device's last Open.
    Knobs knobs() {
        std::lock_guard guard(lock_);
        return knobs_;
    }
    // For Properties: the device's texts, while it is open.
    std::optional<DeviceTexts> texts() {
        std::lock_guard guard(lock_);
        if (!open_) return std::nullopt;
        return texts_;
    }

private:
    HRESULT dispatch(ULONG command, IPortableDeviceValues* parameters, IPortableDeviceValues** out,
                     std::string& line) {
        if (phone_) {
            warn("a command was sent to the phone, which has no camera behind it");
            return kNotSupported;
        }
        // The faults the knobs ask for, before the command reaches the camera.
        if (knobs_.dropAfter && commands_ > *knobs_.dropAfter && !dropped_) {
            link_.reset();  // the responder sees the connection go
            dropped_ = true;
        }
        if (dropped_) {
            line += " (dropped)";
            return kNotConnected;
        }
        if (knobs_.alwaysBusy || busyAnswered.load() < knobs_.busyCommands) {
            ++busyAnswered;
            line += " (busy)";
            return kBusy;
        }

        Ref<IPortableDeviceValues> results(newValues());
        if (!results) return E_OUTOFMEMORY;
        HRESULT hr = E_INVALIDARG;
        switch (command) {
        case mc::kExecuteWithoutDataPhase:
        case mc::kExecuteWithDataToRead:
            hr = execute(command == mc::kExecuteWithDataToRead, parameters, results.get(), line);
            break;
        case mc::kReadData: hr = readData(parameters, results.get(), line); break;
        case mc::kEndDataTransfer: hr = endTransfer(parameters, results.get(), line); break;
        default: hr = kNotSupported; break;
        }
        if (FAILED(hr)) return hr;
        *out = results.release();
        return S_OK;
    }

    // Fills `results` with a failure in WPD_PROPERTY_COMMON_HRESULT only; SendCommand
    // then returns S_OK.
    static HRESULT failInResults(IPortableDeviceValues* results, std::string& line) {
        results->Clear();
        results->SetErrorValue(kCommandHresult, kFailedInResults);
        line += " (S_OK, failed in the results)";
        return S_OK;
    }

    HRESULT execute(bool dataIn, IPortableDeviceValues* parameters, IPortableDeviceValues* results, std::string& line) {
        ULONG code = 0;
        if (FAILED(parameters->GetUnsignedIntegerValue(mp::kOperationCode, &code)) || code > 0xFFFF)
            return E_INVALIDARG;
        const auto operation = static_cast<std::uint16_t>(code);
        std::vector<std::uint32_t> params;
        Ref<IPortableDevicePropVariantCollection> given;
        const HRESULT got = parameters->GetIPortableDevicePropVariantCollectionValue(mp::kOperationParams, given.put());
        if (SUCCEEDED(got) && given) {
            DWORD n = 0;
            given->GetCount(&n);
            if (n > ptp::kMaxOperationParams) return E_INVALIDARG;
            for (DWORD i = 0; i < n; ++i) {
                PropVar item;
                if (FAILED(given->GetAt(i, &item)) || item.get().vt != VT_UI4) return E_INVALIDARG;
                params.push_back(item.get().ulVal);
            }
        } else if (got != kNotFound) {
            return E_INVALIDARG;
        }
        line += " op " + hex(operation);
        for (auto p : params) line += " " + hex(p, 1);
        if (operation == kOpenSession || operation == kCloseSession) {
            warn("the client sent " + std::string(operation == kOpenSession ? "OpenSession" : "CloseSession") +
                 " (" + hex(operation) + "): the driver owns the session, refused");
            line += " (session operation refused)";
            return kNotSupported;
        }
        if (knobs_.failInResults.matches(operation)) return failInResults(results, line);
        if (knobs_.stall.matches(operation)) return stall(line);

        const auto answer = link_->run(operation, params, dataIn, kMaxDataPhase, &cancelled_);
        if (!answer && cancelled_.load()) {
            line += " (cancelled)";
            link_.reset();
            dropped_ = true;
            return kCancelled;
        }
        if (!answer) {
            line += " (" + link_->error() + ")";
            return transportError(link_->failure());
        }
        line += " response " + hex(answer->responseCode);
        if (!dataIn) {
            setResponse(results, answer->responseCode, answer->responseParams);
            results->SetErrorValue(kCommandHresult, S_OK);
            return S_OK;
        }
        Transfer transfer{operation, {}, 0, answer->responseCode, answer->responseParams};
        if (answer->responseCode == ptp::kResponseOk) transfer.data = answer->data;
        std::uint64_t total = transfer.data.size();
        if (knobs_.unknownSize.matches(operation)) total = kUnknownSize;
        line += " size " + std::to_string(total);
        const std::wstring context = L"frametick-transfer-" + std::to_wstring(++nextTransfer_);
        results->SetStringValue(mp::kTransferContext, context.c_str());
        results->SetUnsignedLargeIntegerValue(mp::kTransferTotalDataSize, total);
        results->SetUnsignedIntegerValue(mp::kOptimalTransferBufferSize, kOptimalBufferSize);
        results->SetErrorValue(kCommandHresult, S_OK);
        transfers_[context] = std::move(transfer);
        return S_OK;
    }

    // A camera that never answers: until the client cancels, or kStallCap.
    HRESULT stall(std::string& line) {
        std::unique_lock guard(stallLock_);
        if (stallWake_.wait_for(guard, kStallCap, [&] { return cancelled_.load(); })) {
            line += " (stalled, cancelled)";
            return kCancelled;
        }
        line += " (stalled)";
        return kSemTimeout;
    }

    Transfer* transferOf(IPortableDeviceValues* parameters, std::wstring& context) {
        LPWSTR text = nullptr;
        if (FAILED(parameters->GetStringValue(mp::kTransferContext, &text)) || !text) return nullptr;
        context = text;
        CoTaskMemFree(text);
        const auto found = transfers_.find(context);
        return found == transfers_.end() ? nullptr : &found->second;
    }

    HRESULT readData(IPortableDeviceValues* parameters, IPortableDeviceValues* results, std::string& line) {
        std::wstring context;
        Transfer* transfer = transferOf(parameters, context);
        if (!transfer) return E_INVALIDARG;
        ULONG wanted = 0;
        if (FAILED(parameters->GetUnsignedIntegerValue(mp::kTransferNumBytesToRead, &wanted))) return E_INVALIDARG;
        // The caller's buffer comes with the command and bounds the read.
        BYTE* buffer = nullptr;
        DWORD room = 0;
        if (FAILED(parameters->GetBufferValue(mp::kTransferData, &buffer, &room))) return E_INVALIDARG;
        CoTaskMemFree(buffer);
        line += " op " + hex(transfer->operation) + " read " + std::to_string(wanted);
        if (knobs_.failInResults.matches(transfer->operation)) return failInResults(results, line);
        const std::size_t left = transfer->data.size() - transfer->position;
        const auto n = static_cast<DWORD>(std::min<std::size_t>({left, wanted, room}));
        results->SetBufferValue(mp::kTransferData, transfer->data.data() + transfer->position, n);
        results->SetUnsignedIntegerValue(mp::kTransferNumBytesRead, n);
        results->SetErrorValue(kCommandHresult, S_OK);
        transfer->position += n;
        line += " gave " + std::to_string(n);
        return S_OK;
    }

    HRESULT endTransfer(IPortableDeviceValues* parameters, IPortableDeviceValues* results, std::string& line) {
        std::wstring context;
        Transfer* transfer = transferOf(parameters, context);
        if (!transfer) return E_INVALIDARG;
        line += " op " + hex(transfer->operation);
        if (knobs_.failInResults.matches(transfer->operation)) {
            transfers_.erase(context);
            return failInResults(results, line);
        }
        setResponse(results, transfer->responseCode, transfer->responseParams);
        results->SetErrorValue(kCommandHresult, S_OK);
        line += " response " + hex(transfer->responseCode);
        transfers_.erase(context);
        return S_OK;
    }

    static void setResponse(IPortableDeviceValues* results, std::uint16_t code, const std::vector<std::uint32_t>& params) {
        results->SetUnsignedIntegerValue(mp::kResponseCode, code);
        Ref<IPortableDevicePropVariantCollection> list(newPropVariantCollection());
        if (!list) return;
        for (auto p : params) {
            PROPVARIANT v{};
            v.vt = VT_UI4;
            v.ulVal = p;
            list->Add(&v);
        }
        results->SetIPortableDevicePropVariantCollectionValue(mp::kResponseParams, list.get());
    }

    // Marks a command as running for Cancel, from before it waits for lock_.
    class InFlight {
    public:
        explicit InFlight(Device& device) : device_(device) {
            device_.cancelled_ = false;
            device_.inFlight_ = true;
        }
        ~InFlight() { device_.inFlight_ = false; }
        InFlight(const InFlight&) = delete;
        InFlight& operator=(const InFlight&) = delete;

    private:
        Device& device_;
    };

    std::recursive_mutex lock_;  // Close() is called from the destructor and from a client
    std::atomic<bool> inFlight_{false};
    std::atomic<bool> cancelled_{false};
    std::mutex stallLock_;
    std::condition_variable stallWake_;
    bool open_ = false;
    bool phone_ = false;
    bool dropped_ = false;
    std::wstring id_;
    Knobs knobs_;
    std::unique_ptr<PtpIpLink> link_;
    DeviceTexts texts_;
    std::uint32_t commands_ = 0;
    std::uint32_t nextTransfer_ = 0;
    std::map<std::wstring, Transfer> transfers_;
};

Properties::Properties(Device* device) : device_(device) { device_->AddRef(); }
Properties::~Properties() { device_->Release(); }
Content::Content(Device* device) : device_(device) { device_->AddRef(); }
Content::~Content() { device_->Release(); }

const PROPERTYKEY kDeviceKeys[] = {device_property::kManufacturer, device_property::kModel,
                                   device_property::kFirmwareVersion, device_property::kSerialNumber,
                                   device_property::kType};

HRESULT STDMETHODCALLTYPE Properties::GetSupportedProperties(LPCWSTR objectId, IPortableDeviceKeyCollection** keys) {
    if (!objectId || !keys) return E_POINTER;
    *keys = nullptr;
    if (std::wstring(objectId) != kDeviceObjectId) return kNotFound;
    Ref<IPortableDeviceKeyCollection> list(newKeyCollection());
    if (!list) return E_OUTOFMEMORY;
    for (const auto& key : kDeviceKeys) list->Add(key);
    *keys = list.release();
    return S_OK;
}

// The device object's properties; a key it does not have gets a VT_ERROR value and
// the call returns S_FALSE, as the real one does.
HRESULT STDMETHODCALLTYPE Properties::GetValues(LPCWSTR objectId, IPortableDeviceKeyCollection* keys,
                                                IPortableDeviceValues** values) {
    if (!objectId || !values) return E_POINTER;
    *values = nullptr;
    if (std::wstring(objectId) != kDeviceObjectId) return kNotFound;
    const auto texts = device_->texts();
    if (!texts) return kDeviceNotOpen;
    if (const HRESULT stalled = stallAt(device_->knobs(), StallPoint::kProperties, "properties"); FAILED(stalled))
        return stalled;
    std::vector<PROPERTYKEY> wanted;
    if (keys) {
        DWORD n = 0;
        if (FAILED(keys->GetCount(&n))) return E_INVALIDARG;
        for (DWORD i = 0; i < n; ++i) {
            PROPERTYKEY key{};
            if (FAILED(keys->GetAt(i, &key))) return E_INVALIDARG;
            wanted.push_back(key);
        }
    } else {
        wanted.assign(std::begin(kDeviceKeys), std::end(kDeviceKeys));
    }
    Ref<IPortableDeviceValues> out(newValues());
    if (!out) return E_OUTOFMEMORY;
    bool missing = false;
    for (const auto& key : wanted) {
        namespace dp = device_property;
        if (sameKey(key, dp::kManufacturer)) out->SetStringValue(key, texts->manufacturer.c_str());
        else if (sameKey(key, dp::kModel)) out->SetStringValue(key, texts->model.c_str());
        else if (sameKey(key, dp::kFirmwareVersion)) out->SetStringValue(key, texts->firmware.c_str());
        else if (sameKey(key, dp::kSerialNumber)) out->SetStringValue(key, texts->serial.c_str());
        else if (sameKey(key, dp::kType)) out->SetUnsignedIntegerValue(key, texts->type);
        else {
            out->SetErrorValue(key, kNotSupported);
            missing = true;
        }
    }
    *values = out.release();
    return missing ? S_FALSE : S_OK;
}

}  // namespace

IPortableDevice* newDevice() { return new (std::nothrow) Device; }

}  // namespace frametick::wpd::testdouble
