// The standard PTP operations of a body other than an EOS: DeviceInfo, device
// properties, and the card's storage and objects, read-only.

#include <algorithm>
#include <array>

#include "EosConnection.h"
#include "PtpIpPacket.h"
#include "camera/AnsiText.h"

namespace frametick::ptpip {
namespace {

constexpr std::array<std::uint16_t, 14> kBodyOperations{
    operation::kGetDeviceInfo,      operation::kOpenSession,      operation::kCloseSession,
    operation::kGetStorageIds,      operation::kGetStorageInfo,   operation::kGetObjectHandles,
    operation::kGetObjectInfo,      operation::kGetObject,        operation::kGetDevicePropDesc,
    operation::kGetDevicePropValue, operation::kSetDevicePropValue, operation::kGetPartialObject,
    0x100A,  // GetThumb: listed by every camera with a card; answered as not supported
    0x100B,  // DeleteObject: likewise, and never carried out
};

constexpr std::uint32_t kStorageId = 0x00010001;
constexpr std::uint32_t kAllStorages = 0xFFFFFFFF;
constexpr std::uint32_t kRootParent = 0xFFFFFFFF;
constexpr std::uint16_t kStandardVersion = 100;

namespace object_format {
constexpr std::uint16_t kUndefined = 0x3000;
constexpr std::uint16_t kAssociation = 0x3001;
constexpr std::uint16_t kJpeg = 0x3801;
constexpr std::uint16_t kTiff = 0x380D;
}  // namespace object_format
constexpr std::uint16_t kGenericFolder = 0x0001;

constexpr std::uint16_t kStorageRemovableRam = 0x0004;
constexpr std::uint16_t kFilesystemDcf = 0x0003;
constexpr std::uint16_t kReadOnlyWithoutDeletion = 0x0001;
constexpr std::uint8_t kFormRange = 0x01;
constexpr std::uint8_t kFormNone = 0x00;

// A body file's texts are JSON's, so Unicode: each character as its UTF-16 units.
// JSON has already refused anything that is not UTF-8; a byte that still is not
// becomes U+FFFD.
std::u16string widen(const std::string& text) {
    constexpr char16_t kReplacement = 0xFFFD;
    std::u16string out;
    std::string_view rest(text);
    while (!rest.empty()) {
        const auto c = takeUtf8(rest);
        if (!c) {
            out.push_back(kReplacement);
            rest.remove_prefix(1);
        } else if (*c >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((*c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((*c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(*c));
        }
    }
    return out;
}

bool endsWithIgnoringCase(const std::string& name, std::string_view suffix) {
    if (name.size() < suffix.size()) return false;
    return std::equal(suffix.begin(), suffix.end(), name.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

std::uint16_t formatOf(const CardObject& object) {
    if (object.folder) return object_format::kAssociation;
    if (endsWithIgnoringCase(object.name, ".jpg") || endsWithIgnoringCase(object.name, ".jpeg")) return object_format::kJpeg;
    if (endsWithIgnoringCase(object.name, ".tif")) return object_format::kTiff;
    return object_format::kUndefined;
}

void value(PacketWriter& w, const DeviceProperty& p, std::uint64_t v) {
    if (p.dataType == data_type::kUint16) w.u16(static_cast<std::uint16_t>(v));
    else w.u32(static_cast<std::uint32_t>(v));
}

std::vector<std::uint8_t> propertyDesc(const DeviceProperty& p) {
    PacketWriter w;
    w.u16(p.code);
    w.u16(p.dataType);
    w.u8(0);  // read-only
    if (p.dataType == data_type::kString) {
        w.ptpString(widen(p.text));
        w.ptpString(widen(p.text));
        w.u8(kFormNone);
        return w.take();
    }
    value(w, p, 0);
    value(w, p, p.value);
    if (p.range) {
        w.u8(kFormRange);
        value(w, p, 0);
        value(w, p, p.dataType == data_type::kUint16 ? 0xFFFF : 0xFFFFFFFF);
        value(w, p, 1);
    } else {
        w.u8(kFormNone);
    }
    return w.take();
}

}  // namespace

std::vector<std::uint8_t> EosConnection::bodyDeviceInfo() const {
    PacketWriter w;
    w.u16(kStandardVersion);
    w.u32(camera_.vendorExtension);
    w.u16(kStandardVersion);
    w.ptpString(u"");
    w.u16(0);
    w.u16Array({kBodyOperations.begin(), kBodyOperations.end()});
    w.u16Array({});
    std::vector<std::uint16_t> codes;
    for (const auto& p : camera_.properties)
        if (std::find(codes.begin(), codes.end(), p.code) == codes.end()) codes.push_back(p.code);
    w.u16Array(codes);
    w.u16Array({});
    w.u16Array({object_format::kJpeg, object_format::kUndefined});
    w.ptpString(widen(camera_.manufacturer));
    w.ptpString(widen(camera_.model));
    w.ptpString(widen(camera_.deviceVersion));
    w.ptpString(widen(camera_.serialNumber));
    return w.take();
}

const CardObject* EosConnection::cardObject(std::uint32_t handle) const {
    const auto it = std::lower_bound(camera_.card.begin(), camera_.card.end(), handle,
                                     [](const CardObject& o, std::uint32_t h) { return o.handle < h; });
    return it != camera_.card.end() && it->handle == handle ? &*it : nullptr;
}

std::vector<std::uint8_t> EosConnection::objectInfo(const CardObject& object) const {
    PacketWriter w;
    w.u32(kStorageId);
    w.u16(formatOf(object));
    w.u16(0);  // no protection
    w.u32(object.folder ? 0 : object.reportedSize.value_or(static_cast<std::uint32_t>(std::min<std::uint64_t>(object.size, 0xFFFFFFFF))));
    w.u16(0);  // thumb format
    for (int i = 0; i < 6; ++i) w.u32(0);  // thumb size and sizes, image sizes, bit depth
    w.u32(object.parent);
    w.u16(object.folder ? kGenericFolder : 0);
    w.u32(0);  // association description
    w.u32(0);  // sequence number
    w.ptpString(widen(object.name));
    w.ptpString(widen(object.captured));
    w.ptpString(widen(object.captured));
    w.ptpString(u"");
    return w.take();
}

std::vector<std::uint8_t> EosConnection::objectBytes(const CardObject& object, std::uint64_t offset,
                                                     std::uint64_t count) const {
    std::vector<std::uint8_t> out;
    if (offset >= object.size) return out;
    count = std::min(count, object.size - offset);
    out.assign(count, 0);
    const auto& bytes = *object.bytes;
    if (offset < bytes.size()) {
        const auto n = std::min<std::uint64_t>(count, bytes.size() - offset);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), n, out.begin());
    }
    return out;
}

std::vector<std::uint8_t> EosConnection::runBodyOperation(std::uint16_t code, std::uint32_t transaction,
                                                          const Params& params) {
    const auto reply = [transaction](std::uint16_t responseCode, const std::vector<std::uint8_t>* data = nullptr) {
        return operationReply(transaction, responseCode, data);
    };
    const HostileMode& hostile = camera_.hostile;
    if (hostile.dropAt == code && !dropped_) {
        dropped_ = true;
        hangUp_ = true;
        return {};
    }
    if (hostile.dripFrom == code) dripping_ = true;
    if (code == operation::kGetDeviceInfo) {
        const auto data = bodyDeviceInfo();
        if (!hostile.deviceInfoPadding) return reply(response::kOk, &data);
        // The padding is streamed as the reply goes out, never held: a dataset of
        // hundreds of MiB starts at once, well within the host's read timeout.
        const std::uint64_t length = data.size() + hostile.deviceInfoPadding;
        PacketWriter start;
        start.u32(transaction);
        start.u64(length);
        auto out = makePacket(packet::kStartData, start.bytes());
        PacketWriter end;
        end.u32(static_cast<std::uint32_t>(packet::kHeaderSize + 4 + length));
        end.u32(packet::kEndData);
        end.u32(transaction);
        end.raw(data);
        out.insert(out.end(), end.bytes().begin(), end.bytes().end());
        streamedZerosAt_ = out.size();
        streamedZeros_ = hostile.deviceInfoPadding;
        PacketWriter answer;
        answer.u16(response::kOk);
        answer.u32(transaction);
        const auto responsePacket = makePacket(packet::kOperationResponse, answer.bytes());
        out.insert(out.end(), responsePacket.begin(), responsePacket.end());
        return out;
    }
    if (code == operation::kOpenSession) {
        if (sessionOpen_) return reply(response::kSessionAlreadyOpen);
        sessionOpen_ = true;
        return reply(response::kOk);
    }
    if (std::find(kBodyOperations.begin(), kBodyOperations.end(), code) == kBodyOperations.end() ||
        code == 0x100A || code == 0x100B)
        return reply(response::kOperationNotSupported);
    if (!sessionOpen_) return reply(response::kSessionNotOpen);

    switch (code) {
    case operation::kCloseSession:
        sessionOpen_ = false;
        return reply(response::kOk);
    case operation::kGetDevicePropDesc:
    case operation::kGetDevicePropValue: {
        const auto it = std::find_if(camera_.properties.begin(), camera_.properties.end(),
                                     [&](const DeviceProperty& p) { return p.code == params[0]; });
        if (it == camera_.properties.end()) return reply(response::kDevicePropNotSupported);
        if (it->refusal) return reply(it->refusal);
        if (code == operation::kGetDevicePropDesc) {
            const auto data = propertyDesc(*it);
            return reply(response::kOk, &data);
        }
        PacketWriter w;
        if (it->dataType == data_type::kString) w.ptpString(widen(it->text));
        else value(w, *it, it->value);
        return reply(response::kOk, &w.bytes());
    }
    case operation::kSetDevicePropValue:
        // A mode switch the host asks for: nothing on the card changes; a body that
        // announces it sends its event (the code, the transaction, the property).
        if (const auto announced = camera_.eventAfterSet.find(static_cast<std::uint16_t>(params[0]));
            announced != camera_.eventAfterSet.end()) {
            PacketWriter event;
            event.u16(announced->second);
            event.u32(transaction);
            event.u32(params[0]);
            event_ = makePacket(packet::kEvent, event.bytes());
        }
        return reply(response::kOk);
    case operation::kGetStorageIds: {
        PacketWriter w;
        if (camera_.hasCard) {
            w.u32(1);
            w.u32(kStorageId);
        } else {
            w.u32(0);
        }
        return reply(response::kOk, &w.bytes());
    }
    case operation::kGetStorageInfo: {
        if (!camera_.hasCard || params[0] != kStorageId) return reply(response::kInvalidStorageId);
        PacketWriter w;
        w.u16(kStorageRemovableRam);
        w.u16(kFilesystemDcf);
        w.u16(kReadOnlyWithoutDeletion);
        w.u64(64ull << 30);
        w.u64(32ull << 30);
        w.u32(0xFFFFFFFF);
        w.ptpString(u"SD");
        w.ptpString(u"");
        return reply(response::kOk, &w.bytes());
    }
    case operation::kGetObjectHandles: {
        if (!camera_.hasCard || (params[0] != kStorageId && params[0] != kAllStorages))
            return reply(response::kInvalidStorageId);
        const std::uint32_t parent = params[2] == kRootParent ? 0 : params[2];
        if (parent != 0 && !cardObject(parent)) return reply(response::kInvalidObjectHandle);
        std::vector<std::uint32_t> handles;
        for (const auto& o : camera_.card)
            if ((params[2] == 0 || o.parent == parent) && (params[1] == 0 || params[1] == formatOf(o)))
                handles.push_back(o.handle);
        PacketWriter w;
        w.u32(static_cast<std::uint32_t>(handles.size()));
        for (auto h : handles) w.u32(h);
        return reply(response::kOk, &w.bytes());
    }
    case operation::kGetObjectInfo: {
        const CardObject* object = cardObject(params[0]);
        if (!object) return reply(response::kInvalidObjectHandle);
        auto data = objectInfo(*object);
        if (object->infoLength) data.resize(std::min(data.size(), *object->infoLength));
        return reply(response::kOk, &data);
    }
    case operation::kGetObject:
    case operation::kGetPartialObject: {
        const CardObject* object = cardObject(params[0]);
        if (!object || object->folder) return reply(response::kInvalidObjectHandle);
        const bool partial = code == operation::kGetPartialObject;
        const std::uint64_t offset = partial ? params[1] : 0;
        std::uint64_t count = partial ? params[2] : object->size;
        if (partial && camera_.partialFault == PartialReadFault::Short) count /= 2;
        if (partial && camera_.partialFault == PartialReadFault::OneByte) count = std::min<std::uint64_t>(count, 1);
        auto data = objectBytes(*object, offset, count);
        if (partial) data.resize(data.size() + hostile.partialExtra, 0xA5);
        if (partial && camera_.partialFault == PartialReadFault::Drop) {
            // The data phase announces everything, carries a part, and the line goes dead.
            PacketWriter start;
            start.u32(transaction);
            start.u64(data.size());
            auto out = makePacket(packet::kStartData, start.bytes());
            PacketWriter part;
            part.u32(transaction);
            part.raw(std::vector<std::uint8_t>(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(data.size() / 4)));
            const auto partPacket = makePacket(packet::kData, part.bytes());
            out.insert(out.end(), partPacket.begin(), partPacket.end());
            objectBytesSent_ += data.size() / 4;
            hangUp_ = true;
            return out;
        }
        objectBytesSent_ += data.size();
        return reply(response::kOk, &data);
    }
    default:
        return reply(response::kOperationNotSupported);
    }
}

}  // namespace frametick::ptpip
