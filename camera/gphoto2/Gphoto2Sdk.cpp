#include "Gphoto2Sdk.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Gphoto2Result.h"
#include "LoadedGphoto2.h"
#include "MakerCounters.h"
#include "OpenFailureNotes.h"
#include "PtpIpAddress.h"
#include "StderrCapture.h"
#include "ThreadUtf8Locale.h"
#include "UsbDevice.h"
#include "camera/AnsiText.h"

namespace frametick::gphoto2 {
namespace {

constexpr TextAnswerCodes kTextCodes{result::kPropertyUnavailable, result::kInvalidParameter, result::kBufferTooSmall};

// The one camera driver that speaks to EOS bodies (PTP over USB and over IP).
constexpr const char* kDriverFile = "ptp2.so";

// Bounds what one reading keeps of libgphoto2's messages.
constexpr std::size_t kMaxContextErrors = 16;
// Applied to each captured call and again to the total kept, so many noisy calls together still
// leave at most 16 lines.
constexpr std::size_t kMaxDriverLines = 16;
constexpr std::size_t kMaxDriverLineLength = 200;

// libgphoto2's driver waits for each USB transfer as long as it set (seconds), and
// retries: each wait is cut to what is left of the reading's deadline, and past it to
// this, so that the session is still closed at once.
constexpr std::chrono::milliseconds kLeastUsbTimeout{250};

// Results that mean the camera stopped answering, rather than refusing something.
bool lostCamera(int gpResult) {
    return gpResult == GP_ERROR_IO || gpResult == GP_ERROR_IO_READ || gpResult == GP_ERROR_IO_WRITE ||
           gpResult == GP_ERROR_TIMEOUT;
}

bool isUsbPort(std::string_view port) { return port.starts_with(kUsbPrefix); }
// A bare prefix with no host after it does not count as a network port, and getCameraList() then
// refuses it as no camera port at all.
bool isPtpIpPort(std::string_view port) { return port.starts_with(kPtpIpPrefix) && port.size() > kPtpIpPrefix.size(); }

// The port driver a named port needs; nullptr: every driver (looking for cameras).
const char* portDriverFile(std::string_view port) {
    if (isPtpIpPort(port)) return "ptpip.so";
    if (isUsbPort(port)) return "usb1.so";
    return nullptr;
}

// An environment variable set for a scope, as it was again after it.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;
    ~ScopedVariable() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A counter widget's text ("%u", or "%d" for a signed one) as the count's bit pattern.
std::optional<std::int32_t> parseCount(std::string_view text) {
    // The whole text must be a number: from_chars takes no leading space or plus sign, and the
    // check of `end` refuses trailing characters, so "12 " gives nothing.
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // A minus sign selects the signed parse, so "-5" gives -5. Other text is parsed unsigned and
    // keeps its bits: "3000000000" comes back as -1294967296, which a cast to uint32_t turns into
    // 3000000000 again.
    if (!text.empty() && text.front() == '-') {
        std::int32_t value = 0;
        const auto [end, ec] = std::from_chars(first, last, value);
        if (ec != std::errc{} || end != last) return std::nullopt;
        return value;
    }
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc{} || end != last) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace

std::optional<std::string> rangeValueText(float value) {
    // Both bounds are powers of two, exact as floats; the comparisons come before any conversion.
    constexpr float kLowest = -2147483648.0f;  // -2^31
    constexpr float kPastHighest = 4294967296.0f;  // 2^32
    // NaN and the infinities are refused first. The upper bound is exclusive because 2^32 itself
    // no longer fits in 32 bits.
    if (!std::isfinite(value) || value < kLowest || value >= kPastHighest) return std::nullopt;
    return std::to_string(static_cast<long long>(value));
}

// Text passes through unchanged only when it comes from a Canon body and from a widget outside
// kDeviceInfoWidgets. Device-info text of any body, and all text of other makes, is converted from
// UTF-8.
std::string sdkText(std::string text, std::string_view widget, bool canonBody) {
    const bool deviceInfo = std::find(kDeviceInfoWidgets.begin(), kDeviceInfoWidgets.end(), widget) !=
                            kDeviceInfoWidgets.end();
    if (!deviceInfo && canonBody) return text;
    return utf8ToAnsiReplacing(text);
}

Gphoto2Sdk::Gphoto2Sdk(std::string port, bool libraryLog, std::chrono::seconds timeout)
    : port_(std::move(port)), libraryLog_(libraryLog), timeout_(timeout) {}

std::chrono::milliseconds Gphoto2Sdk::usbTimeoutLeft() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
    return std::max(left, kLeastUsbTimeout);
}

void Gphoto2Sdk::boundUsbTimeouts() {
    const int bound = static_cast<int>(usbTimeoutLeft().count());
    objects_.forEach<CameraObject>([&](CameraObject& object) {
        if (!object.camera || !object.camera->port || !isUsbPort(object.entry.port)) return;
        int current = 0;
        if (gp_port_get_timeout(object.camera->port, &current) >= GP_OK && (current <= 0 || current > bound))
            gp_port_set_timeout(object.camera->port, bound);
    });
}

template <typename Call>
int Gphoto2Sdk::quietly(Call call) {
    boundUsbTimeouts();
    if (libraryLog_) return call();
    StderrCapture capture;
    const int r = call();
    for (auto& line : capture.finish(kMaxDriverLines, kMaxDriverLineLength))
        if (driverOutput_.size() < kMaxDriverLines) driverOutput_.push_back(std::move(line));
    return r;
}

// Exits cameras that are still open while the context and lists exist, rather than leaving that to
// the order in which members are destroyed.
Gphoto2Sdk::~Gphoto2Sdk() {
    if (initialized_) terminate();
}

// Called by libgphoto2 with the `this` that initialize() registered. Once 16 messages are held,
// later ones are dropped, so the earliest are kept.
void Gphoto2Sdk::onContextError(GPContext*, const char* text, void* data) {
    auto* self = static_cast<Gphoto2Sdk*>(data);
    if (text && self->contextErrors_.size() < kMaxContextErrors) self->contextErrors_.emplace_back(text);
}

// Asked by the driver while it works. Once the deadline has passed the answer stays "cancel" until
// the next initialize(), so calls made afterwards are given up as well.
GPContextFeedback Gphoto2Sdk::onContextCancel(GPContext*, void* data) {
    auto* self = static_cast<Gphoto2Sdk*>(data);
    if (!self->timedOut_ && std::chrono::steady_clock::now() < self->deadline_) return GP_CONTEXT_FEEDBACK_OK;
    if (!self->timedOut_) {
        // Set before readingNote() is called, which words the timeout only when this flag is up.
        // The flag also keeps the note from being added twice.
        self->timedOut_ = true;
        self->notes_.push_back(self->readingNote());
    }
    return GP_CONTEXT_FEEDBACK_CANCEL;
}

// A passed deadline wins over a lost connection, since giving up can itself surface as a timeout
// from the driver. Empty when neither happened.
std::string Gphoto2Sdk::readingNote() const {
    if (timedOut_)
        return "The camera answered too slowly: the reading gave up after " + std::to_string(timeout_.count()) + " s.";
    return lostNote_;
}

void Gphoto2Sdk::noteLostCamera(int gpResult, std::string_view where) {
    if (!lostCamera(gpResult) || !lostNote_.empty()) return;
    if (usbDeviceUnplugged(sessionPort_)) {
        lostNote_ = "The camera was unplugged while " + std::string(where) + ": no count. Plug it in again and read again.";
        return;
    }
    const char* text = gp_result_as_string(gpResult);
    // A timeout is a camera gone quiet; an I/O error may also be an answer the driver
    // refused (a packet past its bound), so it names the connection, not the camera.
    lostNote_ = (gpResult == GP_ERROR_TIMEOUT ? "The camera stopped answering while "
                                              : "The connection to the camera failed while ") +
                std::string(where) + " (" + (text ? std::string(text) : "error " + std::to_string(gpResult)) +
                "): no count.";
}

SdkResult Gphoto2Sdk::initialize() {
    if (initialized_) return result::kAlreadyInitialized;
    notes_.clear();  // each reading says only what happened to it
    timedOut_ = false;
    lostNote_.clear();
    deadline_ = std::chrono::steady_clock::now() + timeout_;
    if (const std::string& why = libgphoto2().error; !why.empty()) {
        notes_.push_back(why);
        return result::kDriverMissing;
    }
    std::string error;
    auto dir = PrivateDriverDir::create(cameraDriverDir(), kDriverFile, error);
    if (!dir) {
        notes_.push_back("cannot load libgphoto2's camera driver: " + error);
        return result::kDriverMissing;
    }
    // The camera driver and its models wait for a camera to detect or open
    // (loadAbilities): libgphoto2 copies each of the 2,900 models into a record of its
    // own, 7 MB written, a third of a reading that finds no camera at all.
    ContextPtr context(gp_context_new());
    GPPortInfoList* ports = nullptr;
    if (!context) return result::fromLibrary(GP_ERROR_NO_MEMORY);
    if (gp_port_info_list_new(&ports) < GP_OK) return result::fromLibrary(GP_ERROR_NO_MEMORY);
    PortInfoListPtr portsOwner(ports);
    gp_context_set_error_func(context.get(), &Gphoto2Sdk::onContextError, this);
    // The driver asks this between its network reads: a camera that drips its answers
    // cannot hold the reading past its deadline.
    gp_context_set_cancel_func(context.get(), &Gphoto2Sdk::onContextCancel, this);

    // A named port's driver alone: libgphoto2 loads every port driver in its folder,
    // and the USB one looks through the bus, for a camera on the network too. Where
    // the folder cannot be made, every driver is loaded as before.
    std::optional<PrivateDriverDir> portDir;
    LoadedModule portDriver;
    if (const char* file = portDriverFile(port_)) {
        portDir = PrivateDriverDir::create(portDriverDir(), file, error);
        if (portDir) portDriver.reset(::dlopen((portDir->path() + "/" + file).c_str(), RTLD_LAZY | RTLD_LOCAL));
    }
    {
        std::optional<ScopedVariable> onlyThatDriver;
        if (portDir) onlyThatDriver.emplace("IOLIBS", portDir->path());
        if (const int r = quietly([&] { return gp_port_info_list_load(ports); }); r < GP_OK)
            return result::fromLibrary(r);
    }

    context_ = std::move(context);
    portDriver_ = std::move(portDriver);
    driverDir_ = std::move(dir);
    portDriverDir_ = std::move(portDir);
    ports_ = std::move(portsOwner);
    initialized_ = true;
    return kSdkOk;
}

SdkResult Gphoto2Sdk::loadAbilities() {
    if (abilities_) return kSdkOk;
    // Held loaded for the session: libgphoto2 lets the driver go once it has listed
    // its cameras, and the camera's start loaded and relocated it a second time.
    LoadedModule driver(::dlopen((driverDir_->path() + "/" + kDriverFile).c_str(), RTLD_LAZY | RTLD_LOCAL));
    CameraAbilitiesList* abilities = nullptr;
    if (gp_abilities_list_new(&abilities) < GP_OK) return result::fromLibrary(GP_ERROR_NO_MEMORY);
    AbilitiesListPtr owner(abilities);
    if (const int r = quietly([&] { return gp_abilities_list_load_dir(abilities, driverDir_->path().c_str(), context_.get()); });
        r < GP_OK)
        return result::fromLibrary(r);
    if (gp_abilities_list_count(abilities) <= 0) {
        notes_.push_back("libgphoto2's camera driver " + cameraDriverDir() + "/" + kDriverFile +
                         " describes no camera");
        return result::kDriverMissing;
    }
    driver_ = std::move(driver);
    abilities_ = std::move(owner);
    return kSdkOk;
}

SdkResult Gphoto2Sdk::terminate() {
    if (!initialized_) return result::kNotInitialized;
    objects_.forEach<CameraObject>([this](CameraObject& camera) { exitCamera(camera); });
    objects_.clear();
    ports_.reset();
    abilities_.reset();
    // The driver stays mapped after its link is gone; libgphoto2 never loads it again.
    driverDir_.reset();
    portDriverDir_.reset();
    portDriver_.reset();
    driver_.reset();
    context_.reset();
    initialized_ = false;
    return kSdkOk;
}

// A camera released with its session open is exited first. Releasing a list leaves the cameras
// taken from it usable, because each holds its own copy of its entry.
SdkResult Gphoto2Sdk::release(SdkHandle object) {
    if (!initialized_) return result::kNotInitialized;
    auto* found = objects_.findAny(object);
    if (!found) return result::kInvalidHandle;
    if (auto* camera = std::get_if<CameraObject>(found)) exitCamera(*camera);
    objects_.erase(object);
    return kSdkOk;
}

bool Gphoto2Sdk::anyUsbCandidate() const {
    // libgphoto2 lists a device "usb:BUS,DEV" for every USB device that may be a
    // camera (not a hub, keyboard, printer...), and only the bare "usb:" when there
    // is none; then detection cannot find a camera, and is skipped, for it starts
    // libusb over again.
    const int count = gp_port_info_list_count(ports_.get());
    for (int i = 0; i < count; ++i) {
        GPPortInfo info{};
        GPPortType type{};
        char* path = nullptr;
        // A port whose details cannot be read is passed over, so one bad entry does not hide the
        // others.
        if (gp_port_info_list_get_info(ports_.get(), i, &info) < GP_OK || gp_port_info_get_type(info, &type) < GP_OK ||
            gp_port_info_get_path(info, &path) < GP_OK || !path)
            continue;
        // The length tells a real device from the placeholder: "usb:001,004" is longer than the
        // bare prefix, "usb:" is not.
        if (type == GP_PORT_USB && std::string_view(path).size() > kUsbPrefix.size()) return true;
    }
    return false;
}

SdkResult Gphoto2Sdk::detectCameras(std::vector<Entry>& entries) {
    if (!anyUsbCandidate()) return kSdkOk;
    if (const SdkResult r = loadAbilities(); r != kSdkOk) return r;
    CameraList* raw = nullptr;
    if (gp_list_new(&raw) < GP_OK) return result::fromLibrary(GP_ERROR_NO_MEMORY);
    CameraListPtr list(raw);
    if (const int r = quietly([&] { return gp_abilities_list_detect(abilities_.get(), ports_.get(), list.get(), context_.get()); });
        r < GP_OK)
        return result::fromLibrary(r);
    const int count = gp_list_count(list.get());
    for (int i = 0; i < count; ++i) {
        const char* model = nullptr;
        const char* port = nullptr;
        if (gp_list_get_name(list.get(), i, &model) < GP_OK || gp_list_get_value(list.get(), i, &port) < GP_OK)
            continue;
        if (!model || !port) continue;
        entries.push_back({model, port});
    }
    return kSdkOk;
}

// Chooses the entries by the configured port: none given means every camera detected, a network
// address stands for itself, and a USB port filters the detected ones. Each success stores a new
// list under a new handle, even when it is empty.
SdkResult Gphoto2Sdk::getCameraList(SdkHandle& list) {
    if (!initialized_) return result::kNotInitialized;
    ListObject object;
    if (port_.empty()) {
        if (const SdkResult r = detectCameras(object.entries); r != kSdkOk) return r;
    } else if (isPtpIpPort(port_)) {
        // A network camera cannot be found without opening it: the address stands for it.
        std::string error;
        // The entry carries the numeric form of the address, and openSession() looks the port up
        // by that text. An address that cannot be turned into one ends the call with a note.
        const auto numeric = numericPtpIpPort(port_, error);
        if (!numeric) {
            notes_.push_back(error);
            return result::kUnknownPort;
        }
        object.entries.push_back({std::string(kPtpIpModel), *numeric});
    } else if (isUsbPort(port_)) {
        std::vector<Entry> found;
        if (const SdkResult r = detectCameras(found); r != kSdkOk) return r;
        // The bare prefix accepts any USB camera. A full port such as "usb:001,004" must match the
        // detected text exactly, so "usb:1,4" would not.
        const bool anyUsb = port_ == kUsbPrefix;
        for (auto& entry : found)
            if (anyUsb || entry.port == port_) object.entries.push_back(std::move(entry));
        if (object.entries.empty()) notes_.push_back("libgphoto2 finds no camera it knows at " + port_);
    } else {
        notes_.push_back("'" + port_ + "' is not a camera port: give usb:BUS,DEV or ptpip:HOST[:PORT[:EVENTPORT]]");
        return result::kUnknownPort;
    }
    list = objects_.store(std::move(object));
    return kSdkOk;
}

SdkResult Gphoto2Sdk::getChildCount(SdkHandle list, std::uint32_t& count) {
    if (!initialized_) return result::kNotInitialized;
    const auto* object = objects_.find<ListObject>(list);
    if (!object) return result::kInvalidHandle;
    count = static_cast<std::uint32_t>(object->entries.size());
    return kSdkOk;
}

SdkResult Gphoto2Sdk::getChildAtIndex(SdkHandle list, std::int32_t index, SdkHandle& child) {
    if (!initialized_) return result::kNotInitialized;
    const auto* object = objects_.find<ListObject>(list);
    if (!object) return result::kInvalidHandle;
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (index < 0 || static_cast<std::size_t>(index) >= object->entries.size()) return result::kIndexOutOfRange;
    // Each call makes a separate camera object, even for the same index. Its null camera pointer
    // marks the session as closed.
    child = objects_.store(CameraObject{object->entries[static_cast<std::size_t>(index)], nullptr, {}, std::nullopt, nullptr});
    return kSdkOk;
}

SdkResult Gphoto2Sdk::openSession(SdkHandle handle) {
    if (!initialized_) return result::kNotInitialized;
    auto* object = objects_.find<CameraObject>(handle);
    if (!object) return result::kInvalidHandle;
    if (object->camera) return result::kSessionAlreadyOpen;
    const Entry& entry = object->entry;
    contextErrors_.clear();
    driverOutput_.clear();
    sessionPort_ = entry.port;

    if (const SdkResult r = loadAbilities(); r != kSdkOk) return r;
    const int model = gp_abilities_list_lookup_model(abilities_.get(), entry.model.c_str());
    if (model < GP_OK) {
        noteOpenFailure(entry, model);
        return result::fromLibrary(model);
    }
    CameraAbilities abilities{};
    if (const int r = gp_abilities_list_get_abilities(abilities_.get(), model, &abilities); r < GP_OK)
        return result::fromLibrary(r);

    // Finds the generic entry for a network address and adds one for it.
    const int portIndex = gp_port_info_list_lookup_path(ports_.get(), entry.port.c_str());
    if (portIndex < GP_OK) {
        noteOpenFailure(entry, portIndex);
        return result::fromLibrary(portIndex);
    }
    GPPortInfo portInfo{};
    if (const int r = gp_port_info_list_get_info(ports_.get(), portIndex, &portInfo); r < GP_OK)
        return result::fromLibrary(r);

    Camera* raw = nullptr;
    if (const int r = gp_camera_new(&raw); r < GP_OK) return result::fromLibrary(r);
    CameraPtr camera(raw);
    if (const int r = gp_camera_set_abilities(camera.get(), abilities); r < GP_OK) return result::fromLibrary(r);
    if (const int r = gp_camera_set_port_info(camera.get(), portInfo); r < GP_OK) return result::fromLibrary(r);
    // The patched driver takes a USB port's timeout set before the opening as the
    // bound of the whole opening (its waits and retries), which is what is left of the
    // deadline: without it a stalled endpoint held the opening 20 s a transfer.
    if (isUsbPort(entry.port)) gp_port_set_timeout(camera->port, static_cast<int>(usbTimeoutLeft().count()));
    // The driver opens its converter for PTP strings here, for the thread's character set.
    const int init = quietly([&] {
        const ThreadUtf8Locale utf8;
        return gp_camera_init(camera.get(), context_.get());
    });
    if (const int r = init; r < GP_OK) {
        // Nothing asks the cancel hook during a USB opening: it says so itself.
        if (lostCamera(r)) onContextCancel(context_.get(), this);
        noteOpenFailure(entry, r);
        noteLostCamera(r, "it was opened");
        return result::fromLibrary(r);
    }
    object->camera = std::move(camera);
    object->texts.clear();
    object->canon.reset();
    return kSdkOk;
}

void Gphoto2Sdk::noteOpenFailure(const Entry& entry, int gpResult) {
    OpenFailure failure{entry.port, entry.model, gpResult, contextErrors_, false, isPtpIpPort(entry.port), driverOutput_};
    if (const std::string node = usbDeviceNode(entry.port); !node.empty())
        failure.deviceNodeDenied = ::access(node.c_str(), R_OK | W_OK) != 0 && errno == EACCES;
    for (auto& note : openFailureNotes(failure)) notes_.push_back(std::move(note));
    // A camera held by another program or not the user's to open is the reading's
    // note too: what to do, rather than a connection that failed.
    if (const auto cause = classify(failure); lostNote_.empty() && !failure.network && !remedy(cause).empty())
        lostNote_ = "The camera could not be opened: " + std::string(remedy(cause));
}

// Also works for a camera that was never opened. The card goes first because it holds the raw
// camera pointer, and the cached texts go too, so that a new session reads them afresh.
void Gphoto2Sdk::exitCamera(CameraObject& camera) {
    camera.card.reset();
    if (camera.camera) quietly([&] { return gp_camera_exit(camera.camera.get(), context_.get()); });
    camera.camera.reset();
    camera.texts.clear();
    camera.canon.reset();
}

// Takes the steps of exitCamera() but passes on the result of the exit. The session counts as
// closed even when that result is an error, and the handle remains valid for another
// openSession(). Pointers obtained from card() end here.
SdkResult Gphoto2Sdk::closeSession(SdkHandle handle) {
    if (!initialized_) return result::kNotInitialized;
    auto* object = objects_.find<CameraObject>(handle);
    if (!object) return result::kInvalidHandle;
    if (!object->camera) return result::kSessionNotOpen;
    object->card.reset();
    const int r = quietly([&] { return gp_camera_exit(object->camera.get(), context_.get()); });
    object->camera.reset();
    object->texts.clear();
    object->canon.reset();
    return result::fromLibrary(r);
}

std::optional<std::string> Gphoto2Sdk::readWidgetText(Camera* camera, std::string_view name) {
    // libgphoto2 may report success for a name the camera lacks and leave the widget
    // unset, so unset counts as missing.
    CameraWidget* raw = nullptr;
    const std::string key(name);
    const int r = quietly([&] { return gp_camera_get_single_config(camera, key.c_str(), &raw, context_.get()); });
    // Takes ownership before the result is looked at, so the widget is freed on every return
    // below.
    WidgetPtr widget(raw);
    if (r < GP_OK) noteLostCamera(r, "its settings were read");
    if (r < GP_OK || !widget) return std::nullopt;
    CameraWidgetType type{};
    if (gp_widget_get_type(widget.get(), &type) < GP_OK) return std::nullopt;
    // gp_widget_get_value() writes through an untyped pointer, so the variable must fit the
    // widget's type: a string pointer for text, radio and menu, a float for a range. Other types
    // give nothing.
    switch (type) {
    case GP_WIDGET_TEXT:
    case GP_WIDGET_RADIO:
    case GP_WIDGET_MENU: {
        const char* value = nullptr;
        if (gp_widget_get_value(widget.get(), &value) < GP_OK || !value) return std::nullopt;
        // Copied because the characters belong to the widget, which is freed on return.
        return std::string(value);
    }
    case GP_WIDGET_RANGE: {
        float value = 0;
        if (gp_widget_get_value(widget.get(), &value) < GP_OK) return std::nullopt;
        return rangeValueText(value);
    }
    default:
        return std::nullopt;
    }
}

// Checks the handle, session and parameter, then finds the widget for the property and gives a
// pointer to its cached text. The pointer leads into the camera object, so it must not be kept
// past the end of the session.
SdkResult Gphoto2Sdk::findText(SdkHandle handle, PropertyId id, std::int32_t param, const std::string*& text) {
    if (!initialized_) return result::kNotInitialized;
    auto* object = objects_.find<CameraObject>(handle);
    if (!object) return result::kInvalidHandle;
    if (!object->camera) return result::kSessionNotOpen;
    if (param != 0) return result::kInvalidParameter;
    const auto source = std::find_if(kTextSources.begin(), kTextSources.end(),
                                     [id](const TextSource& s) { return s.id == id; });
    if (source == kTextSources.end()) return result::kPropertyUnavailable;

    // A failed read is cached as an empty optional as well, so a widget the camera lacks is asked
    // for once per session and not at each query.
    auto cached = object->texts.find(id);
    if (cached == object->texts.end()) {
        // Settled once per session, on the first text asked for. A body that gives no manufacturer
        // counts as not Canon here, so its texts are converted.
        if (!object->canon) {
            const auto manufacturer = readWidgetText(object->camera.get(), kManufacturerWidget);
            object->canon = manufacturer && manufacturer->find("Canon") != std::string::npos;
        }
        std::string_view widget = source->widget;
        auto value = readWidgetText(object->camera.get(), widget);
        // `widget` is reassigned inside the call so that sdkText() below judges the text by the
        // widget that supplied it, not by the one that had no answer.
        if (!value && !source->fallback.empty()) value = readWidgetText(object->camera.get(), widget = source->fallback);
        if (value) value = sdkText(std::move(*value), widget, *object->canon);
        cached = object->texts.emplace(id, std::move(value)).first;
    }
    if (!cached->second) return result::kPropertyUnavailable;
    text = &*cached->second;
    return kSdkOk;
}

// The size and data calls both go through findText(). The first fills the cache, so the second
// sees the same text and a buffer of the reported size still fits, without asking the camera
// again.
SdkResult Gphoto2Sdk::getPropertySize(SdkHandle camera, PropertyId id, std::int32_t param, std::uint32_t& dataType,
                                      std::uint32_t& size) {
    const std::string* text = nullptr;
    if (const SdkResult r = findText(camera, id, param, text); r != kSdkOk) return r;
    return textPropertySize(*text, dataType, size, kTextCodes);
}

SdkResult Gphoto2Sdk::getPropertyData(SdkHandle camera, PropertyId id, std::int32_t param, std::uint32_t size,
                                      void* buffer) {
    const std::string* text = nullptr;
    if (const SdkResult r = findText(camera, id, param, text); r != kSdkOk) return r;
    return textPropertyData(*text, size, buffer, kTextCodes);
}

CameraCard* Gphoto2Sdk::card(SdkHandle handle) {
    if (!initialized_) return nullptr;
    auto* object = objects_.find<CameraObject>(handle);
    if (!object || !object->camera) return nullptr;
    if (!object->card)
        object->card = std::make_unique<Gphoto2Card>(object->camera.get(), context_.get(), object->entry.port,
                                                     [this](const std::function<int()>& call) { return quietly(call); });
    return object->card.get();
}

// Reads the maker, picks that maker's counter widget, and turns its text into a count. The origin
// is cleared first; the make is filled in as soon as it is known, the source only once a count is
// certain, so after a failure the caller can still tell whose camera it was.
std::optional<std::int32_t> Gphoto2Sdk::shutterCounter(SdkHandle handle) {
    origin_ = {};
    if (!initialized_) return std::nullopt;
    auto* object = objects_.find<CameraObject>(handle);
    if (!object || !object->camera) return std::nullopt;
    Camera* camera = object->camera.get();
    const auto manufacturer = readWidgetText(camera, kManufacturerWidget);
    origin_.make = manufacturer.value_or("");
    // A body that does not name its maker is read as before: Canon's counter, which
    // libgphoto2 offers only for a body it knows as a Canon.
    const MakerName* maker = manufacturer ? makerOf(*manufacturer) : nullptr;
    // Three cases: no manufacturer text means Canon's counter, a known maker means its own counter
    // if it has one, and an unknown maker means none. With none, the reading ends without a count.
    const MakerCounter* counter = manufacturer ? (maker ? maker->counter : nullptr) : &kCanonCounter;
    if (!counter) return std::nullopt;
    const auto text = readWidgetText(camera, counter->widget);
    if (!text) return std::nullopt;
    const auto value = parseCount(*text);
    if (!value) return std::nullopt;
    // The cast undoes the bit-pattern form parseCount() returns, so the maker's rule sees the
    // unsigned number. It may still refuse the value, which gives no count.
    const auto count = countFromCounter(static_cast<std::uint32_t>(*value), counter->form);
    if (!count) return std::nullopt;
    origin_.source = counter->source;
    // A count above 2147483647 comes out negative with the same bits, so a caller wanting the
    // number casts it back to uint32_t.
    return static_cast<std::int32_t>(*count);
}

}  // namespace frametick::gphoto2
