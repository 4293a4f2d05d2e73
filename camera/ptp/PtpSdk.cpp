#include "PtpSdk.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "MakerCounters.h"
#include "PtpCodes.h"
#include "PtpResult.h"
#include "ReaderText.h"
#include "TextSources.h"

namespace frametick::ptp {
namespace {

constexpr TextAnswerCodes kTextCodes{result::kPropertyUnavailable, result::kInvalidParameter, result::kBufferTooSmall};

constexpr std::uint16_t kByteArray = data_type::kArray | data_type::kUint8;

// "wpd:3" as the third camera listed; nullopt for any other text.
std::optional<std::size_t> numberedPort(const std::string& port, const std::string& prefix) {
    if (prefix.empty() || !port.starts_with(prefix) || port.size() == prefix.size()) return std::nullopt;
    std::size_t n = 0;
    const char* first = port.data() + prefix.size();
    const char* last = port.data() + port.size();
    const auto [end, ec] = std::from_chars(first, last, n);
    if (ec != std::errc{} || end != last || n == 0) return std::nullopt;
    return n;
}

}  // namespace

PtpSdk::PtpSdk(std::unique_ptr<PtpDeviceList> devices, PtpBackendOptions options)
    : devices_(std::move(devices)), options_(std::move(options)) {}

PtpSdk::~PtpSdk() {
    if (initialized_) terminate();
}

void PtpSdk::note(std::string text) {
    if (readingNote_.empty()) readingNote_ = text;
    notes_.push_back(std::move(text));
}

std::string PtpSdk::tooSlowNote(const std::string& said) const {
    return "The camera answered too slowly" + said + ": the reading gave up after " +
           std::to_string(options_.timeout.count()) + " s.";
}

void PtpSdk::noteFailure(PtpBody& body, const std::string& where) {
    if (!readingNote_.empty() || body.failure() == TransportFailure::kNone) return;
    const std::string why = body.error().empty() ? std::string() : " (" + body.error() + ")";
    switch (body.failure()) {
    case TransportFailure::kTooSlow:
        readingNote_ = tooSlowNote();
        return;
    case TransportFailure::kBusy:
        readingNote_ = "The camera stayed busy while " + where +
                       ": close any other program that uses it and read again.";
        return;
    case TransportFailure::kUnknownLength:
        readingNote_ = "The camera sent data without saying how long it is while " + where + ": it was not read, no count.";
        return;
    case TransportFailure::kNone:
    case TransportFailure::kLost:
    case TransportFailure::kTooMuch:
    case TransportFailure::kRefused:
        break;
    }
    readingNote_ = "The connection to the camera failed while " + where + why + ": no count.";
}

SdkResult PtpSdk::initialize() {
    if (initialized_) return result::kAlreadyInitialized;
    if (!devices_) return result::kListFailed;
    notes_.clear();  // each reading says only what happened to it
    readingNote_.clear();
    origin_ = {};
    deadline_ = std::chrono::steady_clock::now() + options_.timeout;
    devices_->setDeadline(deadline_);
    initialized_ = true;
    return kSdkOk;
}

SdkResult PtpSdk::terminate() {
    if (!initialized_) return result::kNotInitialized;
    objects_.forEach<CameraObject>([this](CameraObject& camera) { closeCamera(camera); });
    objects_.clear();
    initialized_ = false;
    return kSdkOk;
}

SdkResult PtpSdk::release(SdkHandle object) {
    if (!initialized_) return result::kNotInitialized;
    auto* found = objects_.findAny(object);
    if (!found) return result::kInvalidHandle;
    if (auto* camera = std::get_if<CameraObject>(found)) closeCamera(*camera);
    objects_.erase(object);
    return kSdkOk;
}

std::vector<PtpDeviceEntry> PtpSdk::chosen(const std::vector<PtpDeviceEntry>& cameras) {
    const std::string& port = options_.port;
    if (port.empty()) return cameras;
    if (const auto n = numberedPort(port, options_.portPrefix); n && *n <= cameras.size()) return {cameras[*n - 1]};
    for (const auto& camera : cameras)
        if (camera.name == port) return {camera};
    std::string there;
    for (std::size_t i = 0; i < cameras.size(); ++i) {
        there += i ? ", " : "";
        there += options_.portPrefix + std::to_string(i + 1) + " (" + cameras[i].name + ")";
    }
    note("No camera is at '" + port + "': there is " + there + ".");
    return {};
}

SdkResult PtpSdk::getCameraList(SdkHandle& list) {
    if (!initialized_) return result::kNotInitialized;
    std::string error;
    const auto cameras = devices_->cameras(error);
    if (!error.empty()) {
        // A listing that failed with the deadline gone was given up on at it.
        if (std::chrono::steady_clock::now() >= deadline_) {
            note(tooSlowNote(" (" + error + ")"));
        } else {
            note("The cameras could not be listed: " + error + ".");
        }
        return result::kListFailed;
    }
    ListObject object;
    if (cameras.empty()) {
        for (const auto& text : options_.noCameraNotes) note(text);
    } else {
        object.entries = chosen(cameras);
    }
    list = objects_.store(std::move(object));
    return kSdkOk;
}

SdkResult PtpSdk::getChildCount(SdkHandle list, std::uint32_t& count) {
    if (!initialized_) return result::kNotInitialized;
    const auto* object = objects_.find<ListObject>(list);
    if (!object) return result::kInvalidHandle;
    count = static_cast<std::uint32_t>(object->entries.size());
    return kSdkOk;
}

SdkResult PtpSdk::getChildAtIndex(SdkHandle list, std::int32_t index, SdkHandle& child) {
    if (!initialized_) return result::kNotInitialized;
    const auto* object = objects_.find<ListObject>(list);
    if (!object) return result::kInvalidHandle;
    if (index < 0 || static_cast<std::size_t>(index) >= object->entries.size()) return result::kIndexOutOfRange;
    child = objects_.store(CameraObject{object->entries[static_cast<std::size_t>(index)], nullptr, nullptr, {}});
    return kSdkOk;
}

SdkResult PtpSdk::openSession(SdkHandle handle) {
    if (!initialized_) return result::kNotInitialized;
    auto* object = objects_.find<CameraObject>(handle);
    if (!object) return result::kInvalidHandle;
    if (object->body) return result::kSessionAlreadyOpen;
    std::string error;
    OpenFailure why = OpenFailure::kNone;
    auto transport = devices_->open(object->entry, error, why);
    if (!transport) {
        const std::string said = error.empty() ? std::string() : " (" + error + ")";
        switch (why) {
        // A device held elsewhere is said on the side only, as the Linux reader says a
        // session the body refused; the reading's own note is for a body that failed.
        case OpenFailure::kAccessDenied:
            notes_.push_back("The camera could not be opened" + said +
                             ": another program holds it, or this user may not open it. Close other photo "
                             "programs (the system's photo import, the maker's own tools) and read again.");
            break;
        case OpenFailure::kBusy:
            notes_.push_back("The camera stayed busy" + said +
                             ": close any other program that uses it and read again.");
            break;
        case OpenFailure::kGone:
            note("The camera went away before it could be opened" + said + ": check its cable and that it is on.");
            break;
        case OpenFailure::kTooSlow:
            note(tooSlowNote(said));
            break;
        case OpenFailure::kNone:
        case OpenFailure::kOther:
            note("The connection to the camera failed while it was opened" + said + ": no count.");
            break;
        }
        return result::kOpenFailed;
    }
    transport->setDeadline(deadline_);
    auto body = std::make_unique<PtpBody>(std::move(transport));
    if (!body->readDeviceInfo()) {
        if (!body->decodeError().empty()) {
            note("The camera's DeviceInfo could not be read (" + body->decodeError() + "): no count.");
            return result::kBadAnswer;
        }
        if (body->lastResponse() != 0) {
            note("The camera refused to describe itself (it answered GetDeviceInfo with " +
                 responseText(body->lastResponse()) + "): no count.");
            return result::fromResponse(body->lastResponse());
        }
        noteFailure(*body, "it was opened");
        return result::kNoAnswer;
    }
    object->body = std::move(body);
    object->texts.clear();
    return kSdkOk;
}

void PtpSdk::closeCamera(CameraObject& camera) {
    camera.card.reset();
    camera.body.reset();  // the carrier lets the device go
    camera.texts.clear();
}

SdkResult PtpSdk::closeSession(SdkHandle handle) {
    if (!initialized_) return result::kNotInitialized;
    auto* object = objects_.find<CameraObject>(handle);
    if (!object) return result::kInvalidHandle;
    if (!object->body) return result::kSessionNotOpen;
    closeCamera(*object);
    return kSdkOk;
}

std::optional<std::string> PtpSdk::propertyText(PtpBody& body, const TextSource& source) {
    if (source.vendor != body.vendor()) return std::nullopt;
    const DeviceInfo& info = body.info();
    if (info.supportsProperty(source.code)) {
        if (!info.supportsOperation(operation::kGetDevicePropDesc)) return std::nullopt;
        const auto desc = body.propDesc(source.code);
        if (!desc) {
            if (body.gone()) noteFailure(body, "its settings were read");
            return std::nullopt;
        }
        if (source.from == TextFrom::kStringProperty)
            return desc->dataType == data_type::kString ? std::optional(ptpStringAsSdkText(desc->current.text))
                                                        : std::nullopt;
        if (desc->dataType != kByteArray) return std::nullopt;
        std::string text;
        for (const auto& element : desc->current.integers) {
            if (element.low == 0 || text.size() == kMaxByteArrayText) break;
            text.push_back(static_cast<char>(element.low));
        }
        return text;
    }
    // An EOS body reports its texts as events, 8-bit and up to their zero byte.
    if (!body.reportsEosEvents() || source.from != TextFrom::kStringProperty) return std::nullopt;
    const auto& values = body.eosValues();
    if (body.gone()) noteFailure(body, "its settings were read");
    const auto it = values.find(source.code);
    if (it == values.end()) return std::nullopt;
    return bytesUpToZero(it->second);
}

std::optional<std::string> PtpSdk::readText(PtpBody& body, PropertyId id) {
    const DeviceInfo& info = body.info();
    for (const auto& source : kTextSources) {
        if (source.field != id) continue;
        switch (source.from) {
        case TextFrom::kDeviceInfoModel:
            return ptpStringAsSdkText(info.model);
        case TextFrom::kDeviceInfoSerialNumber:
            return ptpStringAsSdkText(info.serialNumber);
        case TextFrom::kDeviceInfoVersion:
            return ptpStringAsSdkText(info.deviceVersion);
        case TextFrom::kStringProperty:
        case TextFrom::kByteArrayProperty:
            if (auto text = propertyText(body, source)) return text;
            break;
        }
    }
    return std::nullopt;
}

SdkResult PtpSdk::findText(SdkHandle handle, PropertyId id, std::int32_t param, const std::string*& text) {
    if (!initialized_) return result::kNotInitialized;
    auto* object = objects_.find<CameraObject>(handle);
    if (!object) return result::kInvalidHandle;
    if (!object->body) return result::kSessionNotOpen;
    if (param != 0) return result::kInvalidParameter;
    const bool known = std::any_of(kTextSources.begin(), kTextSources.end(),
                                   [id](const TextSource& s) { return s.field == id; });
    if (!known) return result::kPropertyUnavailable;
    auto cached = object->texts.find(id);
    if (cached == object->texts.end()) cached = object->texts.emplace(id, readText(*object->body, id)).first;
    if (!cached->second) return result::kPropertyUnavailable;
    text = &*cached->second;
    return kSdkOk;
}

SdkResult PtpSdk::getPropertySize(SdkHandle camera, PropertyId id, std::int32_t param, std::uint32_t& dataType,
                                  std::uint32_t& size) {
    const std::string* text = nullptr;
    if (const SdkResult r = findText(camera, id, param, text); r != kSdkOk) return r;
    return textPropertySize(*text, dataType, size, kTextCodes);
}

SdkResult PtpSdk::getPropertyData(SdkHandle camera, PropertyId id, std::int32_t param, std::uint32_t size,
                                  void* buffer) {
    const std::string* text = nullptr;
    if (const SdkResult r = findText(camera, id, param, text); r != kSdkOk) return r;
    return textPropertyData(*text, size, buffer, kTextCodes);
}

CameraCard* PtpSdk::card(SdkHandle handle) {
    if (!initialized_) return nullptr;
    auto* object = objects_.find<CameraObject>(handle);
    if (!object || !object->body) return nullptr;
    if (!object->card) object->card = std::make_unique<PtpCard>(*object->body);
    return object->card.get();
}

std::optional<std::uint64_t> PtpSdk::counterValue(PtpBody& body, const MakerCounter& counter) {
    const DeviceInfo& info = body.info();
    // Where the body lists the property, its description tells the value and its type,
    // as libgphoto2 reads it; an EOS body reports it among its events otherwise.
    if (info.supportsProperty(counter.property)) {
        if (!info.supportsOperation(operation::kGetDevicePropDesc)) return std::nullopt;
        const auto desc = body.propDesc(counter.property);
        if (!desc) {
            if (body.gone()) noteFailure(body, "its settings were read");
            return std::nullopt;
        }
        return desc->current.unsignedScalar();
    }
    if (counter.operation != operation::kEosGetEvent || !body.reportsEosEvents()) return std::nullopt;
    const auto& values = body.eosValues();
    if (body.gone()) noteFailure(body, "its settings were read");
    const auto it = values.find(counter.property);
    if (it == values.end() || it->second.size() < sizeof(std::uint32_t)) return std::nullopt;
    const auto& v = it->second;
    return static_cast<std::uint32_t>(v[0]) | (static_cast<std::uint32_t>(v[1]) << 8) |
           (static_cast<std::uint32_t>(v[2]) << 16) | (static_cast<std::uint32_t>(v[3]) << 24);
}

std::optional<std::int32_t> PtpSdk::shutterCounter(SdkHandle handle) {
    origin_ = {};
    if (!initialized_) return std::nullopt;
    auto* object = objects_.find<CameraObject>(handle);
    if (!object || !object->body) return std::nullopt;
    PtpBody& body = *object->body;
    origin_.make = body.info().manufacturer;
    // The maker the body names decides, never its vendor extension alone: the Linux
    // reader looks at the name only.
    const MakerName* maker = makerOf(body.info().manufacturer);
    const MakerCounter* counter = maker ? maker->counter : nullptr;
    if (!counter) return std::nullopt;
    const auto value = counterValue(body, *counter);
    if (!value) return std::nullopt;
    const auto count = countFromCounter(*value, counter->form);
    if (!count) return std::nullopt;
    origin_.source = counter->source;
    return static_cast<std::int32_t>(*count);
}

CountOrigin PtpSdk::countOrigin() const {
    CountOrigin origin = origin_;
    if (origin.note.empty()) origin.note = readingNote_;
    return origin;
}

}  // namespace frametick::ptp
