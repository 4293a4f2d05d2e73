#pragma once
// The camera the PTP/IP emulator plays, made from a virtual-camera scenario so that
// both give the same reading. How a scenario maps onto what an EOS body sends:
//
//   scenario                              emulated EOS body
//   ------------------------------------  -----------------------------------------------
//   cameras[0]                            the camera served (the reader takes the first;
//                                         an address always names exactly one camera)
//   property 2 (product name)             DeviceInfo Model
//   property 7 (firmware version)         DeviceInfo DeviceVersion
//   property 21 (serial number)           property 0xD1AF (body serial) and DeviceInfo
//                                         SerialNumber
//   property 4 / 1048 / 1049              properties 0xD115 / 0xD1D0 / 0xD1D1
//   a property with {"result": CODE},     not reported (DeviceInfo strings: empty)
//     or missing
//   a property's bytes                    its text up to the first zero byte (the
//                                         reported size is not carried: PTP sizes its
//                                         strings itself); DeviceInfo strings widened
//                                         byte by byte through Windows-1252 and cut to
//                                         254 characters, the PTP string limit
//   shutter_count / cache                 property 0xD1AC = what the cache walk finds in
//                                         the virtual camera's layout; nothing found:
//                                         no 0xD1AC record
//   results.open_session                  OpenSession answered with General Error
//   results.close_session                 CloseSession answered with General Error
//   results.release / terminate           nothing: they never reach a camera
//   results of initialize, get_camera_list, get_child_count, get_child,
//   get_property_size, get_property_data, and a scenario without cameras:
//                                         refused (ScenarioError): they happen inside
//                                         the SDK on the reading computer, and no camera
//                                         can make them fail there

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camera/virtual/Scenario.h"

namespace frametick::ptpip {

// Canon's property codes for what the camera reports of itself.
namespace eos_property {
inline constexpr std::uint16_t kOwner = 0xD115;
inline constexpr std::uint16_t kShutterCounter = 0xD1AC;
inline constexpr std::uint16_t kBodySerial = 0xD1AF;
inline constexpr std::uint16_t kArtist = 0xD1D0;
inline constexpr std::uint16_t kCopyright = 0xD1D1;
}  // namespace eos_property

// A device property a body other than an EOS reports through GetDevicePropDesc.
struct DeviceProperty {
    std::uint16_t code = 0;
    std::uint16_t dataType = 0;  // PTP data type code; 0xFFFF: a string
    std::uint64_t value = 0;
    std::string text;            // for a string
    bool range = false;          // a range form (0 to the type's maximum, step 1)
    std::uint16_t refusal = 0;   // set: GetDevicePropDesc answers with this code
};

// An object on the card: a folder or a file. A file's bytes are shared, so that a card
// of thousands of copies of one photo costs one copy.
struct CardObject {
    std::uint32_t handle = 0;
    std::uint32_t parent = 0;  // 0: the storage's root
    bool folder = false;
    std::string name;
    std::string captured;  // PTP date "YYYYMMDDThhmmss"
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    std::uint64_t size = 0;  // the file's size: its bytes, then zeros up to it
    std::optional<std::uint32_t> reportedSize;  // what ObjectInfo says instead, when it lies
    std::optional<std::size_t> infoLength;      // ObjectInfo cut to this many bytes
};

// A fault in the body's answers to GetPartialObject.
enum class PartialReadFault : std::uint8_t {
    None,
    Short,  // half of what was asked, and a response that says all went well
    Drop,   // the data phase starts, then the connection closes
    OneByte,  // one byte of what was asked, and a response that says all went well
};

// A body that misbehaves on purpose, as an attacker's responder on the network would.
struct HostileMode {
    std::uint16_t dropAt = 0;        // the first time this operation is asked, the line goes dead
    std::uint16_t stallFrom = 0;     // over USB: from this operation on, bulk-in stalls (PTP/IP: no effect)
    std::uint16_t dripFrom = 0;      // from this operation on, replies go out a byte at a time...
    std::uint32_t dripMs = 0;        // ...this far apart
    std::uint32_t partialExtra = 0;  // GetPartialObject sends this many bytes more than asked
    std::uint64_t deviceInfoPadding = 0;  // zero bytes after the DeviceInfo dataset
};

struct EmulatedCamera {
    // Canon EOS, which reports its values through GetEvent; else a body that answers the
    // standard operations (DeviceInfo, device properties, the card's objects).
    bool eos = true;
    std::uint32_t vendorExtension = 0x0000000B;
    std::string manufacturer = "Canon Inc.";
    std::vector<DeviceProperty> properties;
    bool hasCard = false;
    std::vector<CardObject> card;  // in handle order
    PartialReadFault partialFault = PartialReadFault::None;
    HostileMode hostile;

    std::string model;
    std::string deviceVersion;
    std::string serialNumber;
    std::map<std::uint16_t, std::string> texts;  // 8-bit texts by Canon property code
    std::optional<std::uint32_t> shutterCount;
    bool refuseSession = false;
    bool failCloseSession = false;
    // Events the body sends on its event connection once a property is set, by the
    // property's code (an Olympus body announces its PC mode with DevicePropChanged).
    std::map<std::uint16_t, std::uint16_t> eventAfterSet;
};

// Throws virtualcam::ScenarioError for what a camera cannot bring about.
EmulatedCamera emulatedCamera(const virtualcam::Scenario& scenario);

}  // namespace frametick::ptpip
