#pragma once
// The standard PTP datasets a reader of a camera asks for, decoded from the bytes of
// the operation's data phase. Bytes after a dataset's last field are ignored: bodies
// pad their answers. Every decoder throws DecodeError for an answer it cannot hold.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace frametick::ptp {

// The answer to GetDeviceInfo (0x1001). Texts in UTF-8.
struct DeviceInfo {
    std::uint16_t standardVersion = 0;  // 100 for 1.00
    std::uint32_t vendorExtensionId = 0;
    std::uint16_t vendorExtensionVersion = 0;
    std::string vendorExtensionDesc;
    std::uint16_t functionalMode = 0;
    std::vector<std::uint16_t> operationsSupported;
    std::vector<std::uint16_t> eventsSupported;
    std::vector<std::uint16_t> devicePropertiesSupported;
    std::vector<std::uint16_t> captureFormats;
    std::vector<std::uint16_t> imageFormats;
    std::string manufacturer;
    std::string model;
    std::string deviceVersion;
    std::string serialNumber;

    bool supportsOperation(std::uint16_t code) const;
    bool supportsProperty(std::uint16_t code) const;
};

// The answer to GetObjectInfo (0x1008), less the thumbnail's and image's geometry,
// which no reading needs. Dates as the camera wrote them ("YYYYMMDDThhmmss", maybe
// with tenths and a zone).
struct ObjectInfo {
    std::uint32_t storageId = 0;
    std::uint16_t objectFormat = 0;
    std::uint16_t protectionStatus = 0;
    std::uint32_t compressedSize = 0;  // 0xFFFFFFFF: 4 GiB or more
    std::uint32_t parentObject = 0;    // 0: the storage's root
    std::uint16_t associationType = 0;
    std::uint32_t associationDesc = 0;
    std::uint32_t sequenceNumber = 0;
    std::string filename;
    std::string captureDate;
    std::string modificationDate;
    std::string keywords;

    bool isFolder() const;
};

DeviceInfo decodeDeviceInfo(std::span<const std::uint8_t> bytes);
// The answer to GetStorageIDs (0x1004).
std::vector<std::uint32_t> decodeStorageIds(std::span<const std::uint8_t> bytes);
// The answer to GetObjectHandles (0x1007).
std::vector<std::uint32_t> decodeObjectHandles(std::span<const std::uint8_t> bytes);
ObjectInfo decodeObjectInfo(std::span<const std::uint8_t> bytes);

}  // namespace frametick::ptp
