#pragma once
// Where the reader takes each of the camera's texts from, in the order it tries
// them, as the Linux reader's libgphoto2 does (its ptp2 driver's camera_status_menu
// and camera_settings_menu: "cameramodel", "eosserialnumber" then "serialnumber",
// "deviceversion", "ownername", "artist", "copyright"). A property row holds only for
// a body of its vendor, and only where the body lists the property in its
// DeviceInfo or, for a Canon EOS, reports it as an event. The standard Artist and
// CopyrightInfo (0x501E, 0x501F) are not among them: libgphoto2 shows those under
// their codes only, never as the artist or copyright.

#include <array>
#include <cstddef>
#include <cstdint>

#include "PtpCodes.h"
#include "camera/SdkTypes.h"

namespace frametick::ptp {

enum class TextFrom : std::uint8_t {
    kDeviceInfoModel,
    kDeviceInfoSerialNumber,
    kDeviceInfoVersion,
    kStringProperty,     // a string (PTP's 0xFFFF)
    kByteArrayProperty,  // an array of bytes taken as 8-bit text (Canon's older owner)
};

struct TextSource {
    PropertyId field;
    TextFrom from;
    std::uint16_t code = 0;      // a property's
    std::uint32_t vendor = 0;    // the vendor a property row belongs to
};

namespace text_property {
inline constexpr std::uint16_t kCanonCameraOwner = 0xD033;
inline constexpr std::uint16_t kEosOwner = 0xD115;
inline constexpr std::uint16_t kEosSerialNumber = 0xD1AF;
inline constexpr std::uint16_t kEosArtist = 0xD1D0;
inline constexpr std::uint16_t kEosCopyright = 0xD1D1;
inline constexpr std::uint16_t kNikonArtistName = 0xD072;
inline constexpr std::uint16_t kNikonCopyrightInfo = 0xD073;
inline constexpr std::uint16_t kFujifilmCopyright = 0xD215;
}  // namespace text_property

// libgphoto2 keeps a byte-array text in 128 bytes, its zero included.
inline constexpr std::size_t kMaxByteArrayText = 127;

inline constexpr std::array<TextSource, 11> kTextSources{{
    {property::kProductName, TextFrom::kDeviceInfoModel},
    {property::kSerialNumber, TextFrom::kStringProperty, text_property::kEosSerialNumber, vendor_extension::kCanon},
    {property::kSerialNumber, TextFrom::kDeviceInfoSerialNumber},
    {property::kFirmwareVersion, TextFrom::kDeviceInfoVersion},
    {property::kOwnerName, TextFrom::kByteArrayProperty, text_property::kCanonCameraOwner, vendor_extension::kCanon},
    {property::kOwnerName, TextFrom::kStringProperty, text_property::kEosOwner, vendor_extension::kCanon},
    {property::kArtist, TextFrom::kStringProperty, text_property::kEosArtist, vendor_extension::kCanon},
    {property::kArtist, TextFrom::kStringProperty, text_property::kNikonArtistName, vendor_extension::kNikon},
    {property::kCopyright, TextFrom::kStringProperty, text_property::kEosCopyright, vendor_extension::kCanon},
    {property::kCopyright, TextFrom::kStringProperty, text_property::kFujifilmCopyright, vendor_extension::kFujifilm},
    {property::kCopyright, TextFrom::kStringProperty, text_property::kNikonCopyrightInfo, vendor_extension::kNikon},
}};

}  // namespace frametick::ptp
