#pragma once
// Which camera property fills which field, in the order a reading reads them, and
// the label the window shows beside each field.

#include <array>
#include <string_view>

#include "ConnectView.h"
#include "SdkTypes.h"

namespace frametick {

struct TextProperty {
    PropertyId id;
    Field field;
};

inline constexpr std::array<TextProperty, 6> kTextProperties{{
    {property::kProductName, Field::Edit1},
    {property::kSerialNumber, Field::Edit2},
    {property::kFirmwareVersion, Field::Edit3},
    {property::kOwnerName, Field::Edit5},
    {property::kArtist, Field::Edit6},
    {property::kCopyright, Field::Edit7},
}};

inline constexpr Field kShutterCountField = Field::Edit4;

struct FieldLabel {
    Field field;
    std::string_view label;    // as the window shows it, spaces included
    std::string_view jsonKey;  // the member name in the reader's JSON output
};

// In the window's order, top to bottom.
inline constexpr std::array<FieldLabel, kFieldCount> kFieldLabels{{
    {Field::Edit1, "Product Name        :", "product_name"},
    {Field::Edit2, "Serial Number        :", "serial_number"},
    {Field::Edit3, "Firmware Version   :", "firmware_version"},
    {Field::Edit4, "Frameticker     :", "shutter_count"},
    {Field::Edit5, "Owner Name          :", "owner_name"},
    {Field::Edit6, "Artist Name            :", "artist_name"},
    {Field::Edit7, "Copyright               :", "copyright"},
}};

}  // namespace frametick
