#pragma once
// The PTP codes the datasets and the makers' counters are spoken in. Every number a
// camera sends is little-endian, whatever the host.

#include <cstdint>

namespace frametick::ptp {

namespace operation {
inline constexpr std::uint16_t kGetDeviceInfo = 0x1001;
inline constexpr std::uint16_t kGetStorageIds = 0x1004;
inline constexpr std::uint16_t kGetObjectHandles = 0x1007;
inline constexpr std::uint16_t kGetObjectInfo = 0x1008;
inline constexpr std::uint16_t kGetDevicePropDesc = 0x1014;
inline constexpr std::uint16_t kGetDevicePropValue = 0x1015;
inline constexpr std::uint16_t kGetPartialObject = 0x101B;
// Canon EOS: the release operations libgphoto2 takes to mean a body that reports its
// values as events, and the request that makes it report one more.
inline constexpr std::uint16_t kEosRemoteRelease = 0x910F;
inline constexpr std::uint16_t kEosRequestDevicePropValue = 0x9127;
inline constexpr std::uint16_t kEosRemoteReleaseOn = 0x9128;
// Canon EOS: a body reports its values only as events, once the host has asked for
// remote mode and the event mode.
inline constexpr std::uint16_t kEosSetRemoteMode = 0x9114;
inline constexpr std::uint16_t kEosSetEventMode = 0x9115;
inline constexpr std::uint16_t kEosGetEvent = 0x9116;
}  // namespace operation

namespace response {
inline constexpr std::uint16_t kOk = 0x2001;
inline constexpr std::uint16_t kOperationNotSupported = 0x2005;
inline constexpr std::uint16_t kDeviceBusy = 0x2019;
}  // namespace response

// A device property's data type: a scalar integer, an array of one (the scalar's
// code with kArray set), or a string.
namespace data_type {
inline constexpr std::uint16_t kUndefined = 0x0000;
inline constexpr std::uint16_t kInt8 = 0x0001;
inline constexpr std::uint16_t kUint8 = 0x0002;
inline constexpr std::uint16_t kInt16 = 0x0003;
inline constexpr std::uint16_t kUint16 = 0x0004;
inline constexpr std::uint16_t kInt32 = 0x0005;
inline constexpr std::uint16_t kUint32 = 0x0006;
inline constexpr std::uint16_t kInt64 = 0x0007;
inline constexpr std::uint16_t kUint64 = 0x0008;
inline constexpr std::uint16_t kInt128 = 0x0009;
inline constexpr std::uint16_t kUint128 = 0x000A;
inline constexpr std::uint16_t kArray = 0x4000;
inline constexpr std::uint16_t kString = 0xFFFF;
}  // namespace data_type

// DeviceInfo's VendorExtensionID: whose vendor operations and properties a body speaks.
namespace vendor_extension {
inline constexpr std::uint32_t kNone = 0x00000000;
inline constexpr std::uint32_t kMicrosoft = 0x00000006;  // MTP: shared by bodies of many makers
inline constexpr std::uint32_t kNikon = 0x0000000A;
inline constexpr std::uint32_t kCanon = 0x0000000B;
inline constexpr std::uint32_t kPentax = 0x0000000D;
inline constexpr std::uint32_t kFujifilm = 0x0000000E;
inline constexpr std::uint32_t kSony = 0x00000011;
inline constexpr std::uint32_t kPanasonic = 0x0000001C;
inline constexpr std::uint32_t kMtp = 0xFFFFFFFF;  // what some MTP devices send instead of Microsoft's
}  // namespace vendor_extension

// ObjectInfo's ObjectFormat and AssociationType values a reader of the card meets.
namespace object_format {
inline constexpr std::uint16_t kUndefined = 0x3000;
inline constexpr std::uint16_t kAssociation = 0x3001;  // a folder
inline constexpr std::uint16_t kExifJpeg = 0x3801;
inline constexpr std::uint16_t kTiff = 0x380D;
}  // namespace object_format

namespace association {
inline constexpr std::uint16_t kNone = 0x0000;
inline constexpr std::uint16_t kGenericFolder = 0x0001;
}  // namespace association

// Canon's GetEvent answer: records of {u32 size, u32 type, ...}, ended by a record
// of type kEnd. A property's new value: {size, kPropValueChanged, u32 code, value}.
namespace eos_event {
inline constexpr std::uint32_t kEnd = 0x0000;
inline constexpr std::uint32_t kPropValueChanged = 0xC189;
inline constexpr std::uint32_t kRecordHeaderSize = 8;  // size and type
inline constexpr std::uint32_t kPropertyCodeOffset = 8;
inline constexpr std::uint32_t kPropertyValueOffset = 12;
}  // namespace eos_event

}  // namespace frametick::ptp
