/*
 * Turns a virtual-camera scenario into the values and faults an emulated body plays back.
 * emulatedCamera() first refuses scenarios no camera could bring about, then copies the first
 * camera's texts, derives the shutter count from its memory layout and carries over the two
 * session failures. Refusals are thrown as ScenarioError, so a caller never gets a half-filled
 * camera.
 */
#include "EmulatedCamera.h"

#include <array>

#include "camera/ShutterCountLookup.h"
#include "camera/virtual/VirtualAddressSpace.h"
#include "camera/virtual/VirtualSdk.h"

namespace frametick::ptpip {
namespace {

using virtualcam::ScenarioError;

// Pairs a scenario property with the code it is reported under in event records.
struct TextMapping {
    PropertyId id;
    std::uint16_t eosCode;
};
constexpr std::array<TextMapping, 4> kEventTexts{{
    {property::kSerialNumber, eos_property::kBodySerial},
    {property::kOwnerName, eos_property::kOwner},
    {property::kArtist, eos_property::kArtist},
    {property::kCopyright, eos_property::kCopyright},
}};

// A scenario that makes one of these fail is refused by emulatedCamera().
constexpr std::array<SdkOperation, 6> kHostSideOperations{
    SdkOperation::Initialize,    SdkOperation::GetCameraList,   SdkOperation::GetChildCount,
    SdkOperation::GetChildAtIndex, SdkOperation::GetPropertySize, SdkOperation::GetPropertyData,
};

// An operation the scenario does not list counts as succeeding.
bool fails(const virtualcam::Scenario& scenario, SdkOperation op) {
    const auto it = scenario.results.find(op);
    return it != scenario.results.end() && it->second != kSdkOk;
}

// libgphoto2 takes such a body for a mirrorless EOS M and talks to it otherwise.
constexpr std::string_view kMirrorlessPrefix = "Canon EOS M";

// Gives nothing for a property that is missing or whose size query fails. Otherwise the text ends
// before the first zero byte: "Ann", a zero and "xy" give "Ann", and bytes without a zero are
// taken whole.
std::optional<std::string> textOf(const virtualcam::CameraSpec& camera, PropertyId id) {
    const auto it = camera.properties.find(id);
    if (it == camera.properties.end() || it->second.sizeFailure) return std::nullopt;
    const std::string& bytes = it->second.bytes;
    return bytes.substr(0, bytes.find('\0'));
}

}  // namespace

EmulatedCamera emulatedCamera(const virtualcam::Scenario& scenario) {
    for (SdkOperation op : kHostSideOperations)
        if (fails(scenario, op))
            throw ScenarioError("a failing " + std::string(operationInfo(op).role) +
                                " happens inside the SDK on the reading computer; no camera can emulate it");
    if (scenario.cameras.empty())
        throw ScenarioError("the scenario has no camera; a PTP/IP address always names one");

    const virtualcam::CameraSpec& described = scenario.cameras.front();
    EmulatedCamera camera;
    // DeviceInfo has a place for each of these strings, so an absent one becomes empty.
    camera.model = textOf(described, property::kProductName).value_or("");
    camera.deviceVersion = textOf(described, property::kFirmwareVersion).value_or("");
    camera.serialNumber = textOf(described, property::kSerialNumber).value_or("");
    // Here an absent property adds no entry and so no event record, while one with empty text is
    // still reported.
    for (const auto& mapping : kEventTexts)
        if (auto text = textOf(described, mapping.id)) camera.texts.emplace(mapping.eosCode, std::move(*text));

    // The count the virtual camera's own cache walk would find, found the same way.
    virtualcam::VirtualAddressSpace memory;
    const std::uint32_t object = virtualcam::layOutCamera(memory, described);
    // Without a count the field stays unset, which is not the same as a count of 0: the body then
    // sends no counter record.
    if (const auto count = findShutterCount(memory, object)) camera.shutterCount = static_cast<std::uint32_t>(*count);

    // "Canon EOS M50" is refused here, "Canon EOS 90D" passes.
    if (camera.model.starts_with(kMirrorlessPrefix))
        throw ScenarioError("a model beginning \"" + std::string(kMirrorlessPrefix) +
                            "\" is a mirrorless body, which this emulator does not play");
    camera.refuseSession = fails(scenario, SdkOperation::OpenSession);
    camera.failCloseSession = fails(scenario, SdkOperation::CloseSession);
    return camera;
}

}  // namespace frametick::ptpip
