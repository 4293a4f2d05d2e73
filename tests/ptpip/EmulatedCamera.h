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
#include <optional>
#include <string>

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

struct EmulatedCamera {
    std::string model;
    std::string deviceVersion;
    std::string serialNumber;
    std::map<std::uint16_t, std::string> texts;  // 8-bit texts by Canon property code
    std::optional<std::uint32_t> shutterCount;
    bool refuseSession = false;
    bool failCloseSession = false;
};

// Throws virtualcam::ScenarioError for what a camera cannot bring about.
EmulatedCamera emulatedCamera(const virtualcam::Scenario& scenario);

}  // namespace frametick::ptpip
