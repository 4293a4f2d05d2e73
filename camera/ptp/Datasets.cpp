#include "Datasets.h"

#include <algorithm>

#include "DatasetReader.h"
#include "PtpCodes.h"

namespace frametick::ptp {

bool DeviceInfo::supportsOperation(std::uint16_t code) const {
    return std::find(operationsSupported.begin(), operationsSupported.end(), code) != operationsSupported.end();
}

bool DeviceInfo::supportsProperty(std::uint16_t code) const {
    return std::find(devicePropertiesSupported.begin(), devicePropertiesSupported.end(), code) !=
           devicePropertiesSupported.end();
}

bool ObjectInfo::isFolder() const { return objectFormat == object_format::kAssociation; }

DeviceInfo decodeDeviceInfo(std::span<const std::uint8_t> bytes) {
    DatasetReader r(bytes, "DeviceInfo");
    DeviceInfo info;
    info.standardVersion = r.u16("StandardVersion");
    info.vendorExtensionId = r.u32("VendorExtensionID");
    info.vendorExtensionVersion = r.u16("VendorExtensionVersion");
    info.vendorExtensionDesc = r.text("VendorExtensionDesc");
    info.functionalMode = r.u16("FunctionalMode");
    info.operationsSupported = r.u16Array("OperationsSupported");
    info.eventsSupported = r.u16Array("EventsSupported");
    info.devicePropertiesSupported = r.u16Array("DevicePropertiesSupported");
    info.captureFormats = r.u16Array("CaptureFormats");
    info.imageFormats = r.u16Array("ImageFormats");
    info.manufacturer = r.text("Manufacturer");
    info.model = r.text("Model");
    info.deviceVersion = r.text("DeviceVersion");
    info.serialNumber = r.text("SerialNumber");
    return info;
}

std::vector<std::uint32_t> decodeStorageIds(std::span<const std::uint8_t> bytes) {
    DatasetReader r(bytes, "StorageIDs");
    return r.u32Array("StorageIDs");
}

std::vector<std::uint32_t> decodeObjectHandles(std::span<const std::uint8_t> bytes) {
    DatasetReader r(bytes, "ObjectHandles");
    return r.u32Array("ObjectHandles");
}

ObjectInfo decodeObjectInfo(std::span<const std::uint8_t> bytes) {
    DatasetReader r(bytes, "ObjectInfo");
    ObjectInfo info;
    info.storageId = r.u32("StorageID");
    info.objectFormat = r.u16("ObjectFormat");
    info.protectionStatus = r.u16("ProtectionStatus");
    info.compressedSize = r.u32("ObjectCompressedSize");
    r.u16("ThumbFormat");
    r.u32("ThumbCompressedSize");
    r.u32("ThumbPixWidth");
    r.u32("ThumbPixHeight");
    r.u32("ImagePixWidth");
    r.u32("ImagePixHeight");
    r.u32("ImageBitDepth");
    info.parentObject = r.u32("ParentObject");
    info.associationType = r.u16("AssociationType");
    info.associationDesc = r.u32("AssociationDesc");
    info.sequenceNumber = r.u32("SequenceNumber");
    info.filename = r.text("Filename");
    info.captureDate = r.text("CaptureDate");
    info.modificationDate = r.text("ModificationDate");
    info.keywords = r.text("Keywords");
    return info;
}

}  // namespace frametick::ptp
