#include "PtpCard.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "DatasetReader.h"
#include "PtpCodes.h"
#include "PtpDate.h"
#include "ReaderLimits.h"

namespace frametick::ptp {
namespace {

constexpr std::string_view kStoragePrefix = "store_";
constexpr std::size_t kStorageDigits = 8;
// GetObjectHandles' parent for a storage's top, and what bodies write as such a
// top object's parent (0, or the same all-ones).
constexpr std::uint32_t kRoot = 0xFFFFFFFF;
constexpr std::uint32_t kAllFormats = 0;
constexpr std::uint16_t kInvalidObjectHandle = 0x2009;
// A storage ID whose low half is 0 names a slot without a card.
constexpr std::uint32_t kStorageSlotMask = 0x0000FFFF;
// GetObjectHandles' parent for every object of the storage, wherever it lies.
constexpr std::uint32_t kAnyParent = 0;
// Cards hold a few dozen folders; a body that answers with more (one that lists its
// files too, ignoring the format asked for) is not looked through for a loop.
constexpr std::size_t kMaxFoldersLooked = 1024;

std::uint64_t key(std::uint32_t storage, std::uint32_t handle) {
    return (static_cast<std::uint64_t>(storage) << 32) | handle;
}

std::string storageName(std::uint32_t id) {
    std::array<char, 24> text{};
    std::snprintf(text.data(), text.size(), "store_%08x", static_cast<unsigned>(id));
    return text.data();
}

std::int64_t secondsOf(const std::string& date) {
    const auto parsed = parsePtpDate(date);
    return parsed ? parsed->secondsAsUtc() : 0;
}

bool isTop(std::uint32_t parent) { return parent == 0 || parent == kRoot; }

}  // namespace

PtpCard::PtpCard(PtpBody& body) : body_(body) {}

std::nullopt_t PtpCard::failed(CardFailure failure, std::string error) {
    lastFailure_ = failure;
    lastError_ = std::move(error);
    return std::nullopt;
}

std::nullopt_t PtpCard::failed() {
    if (body_.lastResponse() == response::kOperationNotSupported)
        return failed(CardFailure::kRefused, "the camera does not do this");
    if (body_.lastResponse() != 0)
        return failed(CardFailure::kNoAnswer, "the camera answered " + responseText(body_.lastResponse()));
    switch (body_.failure()) {
    case TransportFailure::kTooSlow:
        return failed(CardFailure::kTooSlow, body_.error());
    case TransportFailure::kTooMuch:
        return failed(CardFailure::kTooMuch, body_.error());
    case TransportFailure::kUnknownLength:
        return failed(CardFailure::kUnknownLength, body_.error());
    case TransportFailure::kNone:
    case TransportFailure::kLost:
    case TransportFailure::kBusy:
    case TransportFailure::kRefused:
        break;
    }
    return failed(CardFailure::kNoAnswer, body_.error());
}

std::optional<PtpCard::Place> PtpCard::place(const std::string& path) {
    std::string_view rest(path);
    if (!rest.starts_with('/')) return failed(CardFailure::kNoAnswer, "no such folder");
    rest.remove_prefix(1);
    if (!rest.starts_with(kStoragePrefix) || rest.size() < kStoragePrefix.size() + kStorageDigits)
        return failed(CardFailure::kNoAnswer, "no such folder");
    const std::string_view digits = rest.substr(kStoragePrefix.size(), kStorageDigits);
    Place at;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), at.storage, 16);
    if (ec != std::errc{} || end != digits.data() + digits.size()) return failed(CardFailure::kNoAnswer, "no such folder");
    rest.remove_prefix(kStoragePrefix.size() + kStorageDigits);
    at.handle = kRoot;
    while (!rest.empty()) {
        if (rest.front() != '/') return failed(CardFailure::kNoAnswer, "no such folder");
        rest.remove_prefix(1);
        const std::string_view name = rest.substr(0, rest.find('/'));
        rest.remove_prefix(name.size());
        if (name.empty()) continue;
        const auto* inside = children(at);
        if (!inside) return std::nullopt;
        const auto folder = std::find_if(inside->begin(), inside->end(),
                                         [&](const Child& c) { return c.info.isFolder() && c.info.filename == name; });
        if (folder == inside->end()) return failed(CardFailure::kNoAnswer, "no such folder");
        at.handle = folder->handle;
    }
    return at;
}

const std::vector<PtpCard::Child>* PtpCard::children(const Place& folder) {
    const auto known = listed_.find(key(folder.storage, folder.handle));
    if (known != listed_.end()) return &known->second;
    const std::array<std::uint32_t, 3> params{folder.storage, kAllFormats, folder.handle};
    const auto bytes = body_.data(operation::kGetObjectHandles, params, limits::kObjectHandles);
    if (!bytes) return failed(), nullptr;
    std::vector<std::uint32_t> handles;
    try {
        handles = decodeObjectHandles(*bytes);
    } catch (const DecodeError& e) {
        return failed(CardFailure::kNoAnswer, e.what()), nullptr;
    }
    std::vector<Child> out;
    for (const auto handle : handles) {
        const std::array<std::uint32_t, 1> one{handle};
        const auto info = body_.data(operation::kGetObjectInfo, one, limits::kObjectInfo);
        if (!info) {
            // Gone since the listing: passed by, as libgphoto2 passes it by.
            if (body_.lastResponse() == kInvalidObjectHandle) continue;
            return failed(), nullptr;
        }
        Child child{handle, {}};
        try {
            child.info = decodeObjectInfo(*info);
        } catch (const DecodeError&) {
            continue;  // an answer cut short describes nothing: the object is passed by
        }
        const bool inside = folder.handle == kRoot ? isTop(child.info.parentObject) : child.info.parentObject == folder.handle;
        if (!inside || child.info.storageId != folder.storage) continue;
        out.push_back(std::move(child));
    }
    return &listed_.emplace(key(folder.storage, folder.handle), std::move(out)).first->second;
}

std::optional<std::vector<std::string>> PtpCard::folders(const std::string& folder) {
    if (folder == "/") {
        const auto bytes = body_.data(operation::kGetStorageIds, {}, limits::kStorageIds);
        if (!bytes) return failed();
        std::vector<std::uint32_t> ids;
        try {
            ids = decodeStorageIds(*bytes);
        } catch (const DecodeError& e) {
            return failed(CardFailure::kNoAnswer, e.what());
        }
        std::vector<std::string> names;
        for (const auto id : ids)
            if ((id & kStorageSlotMask) != 0) names.push_back(storageName(id));
        return names;
    }
    const auto at = place(folder);
    if (!at) return std::nullopt;
    const auto* inside = children(*at);
    if (!inside) return std::nullopt;
    std::vector<std::string> names;
    for (const auto& child : *inside)
        if (child.info.isFolder() && std::find(names.begin(), names.end(), child.info.filename) == names.end())
            names.push_back(child.info.filename);
    return names;
}

bool PtpCard::foldersLoop(const std::string& storage) {
    const auto at = place(storage);
    if (!at || at->handle != kRoot) return false;
    // Every folder of the storage and the folder it says it lies in: a loop hangs from
    // no top folder, so it is never met going down from the top.
    const std::array<std::uint32_t, 3> params{at->storage, object_format::kAssociation, kAnyParent};
    const auto bytes = body_.data(operation::kGetObjectHandles, params, limits::kObjectHandles);
    if (!bytes) return false;
    std::vector<std::uint32_t> handles;
    try {
        handles = decodeObjectHandles(*bytes);
    } catch (const DecodeError&) {
        return false;
    }
    if (handles.size() > kMaxFoldersLooked) return false;
    std::map<std::uint32_t, std::uint32_t> parentOf;
    for (const auto handle : handles) {
        const std::array<std::uint32_t, 1> one{handle};
        const auto info = body_.data(operation::kGetObjectInfo, one, limits::kObjectInfo);
        if (!info) return false;
        try {
            const ObjectInfo decoded = decodeObjectInfo(*info);
            if (decoded.isFolder() && decoded.storageId == at->storage) parentOf[handle] = decoded.parentObject;
        } catch (const DecodeError&) {
            continue;
        }
    }
    // Up from each folder: a walk that comes back to a folder it passed is a loop.
    for (const auto& [start, parent] : parentOf) {
        std::uint32_t here = start;
        for (std::size_t steps = 0; steps <= parentOf.size(); ++steps) {
            const auto up = parentOf.find(here);
            if (up == parentOf.end() || isTop(up->second)) break;
            here = up->second;
            if (here == start || steps == parentOf.size()) return true;
        }
    }
    return false;
}

std::optional<std::vector<std::string>> PtpCard::files(const std::string& folder) {
    const auto at = place(folder);
    if (!at) return std::nullopt;
    const auto* inside = children(*at);
    if (!inside) return std::nullopt;
    std::vector<std::string> names;
    for (const auto& child : *inside) {
        if (child.info.isFolder() || child.info.filename.empty()) continue;
        // The first of a name stands, as in libgphoto2's listing.
        if (std::find(names.begin(), names.end(), child.info.filename) == names.end())
            names.push_back(child.info.filename);
    }
    return names;
}

const PtpCard::Child* PtpCard::file(const std::string& folder, const std::string& name) {
    const auto at = place(folder);
    if (!at) return nullptr;
    const auto* inside = children(*at);
    if (!inside) return nullptr;
    const auto it = std::find_if(inside->begin(), inside->end(),
                                 [&](const Child& c) { return !c.info.isFolder() && c.info.filename == name; });
    if (it == inside->end()) return failed(CardFailure::kNoAnswer, "no such file"), nullptr;
    return &*it;
}

std::optional<CardFileInfo> PtpCard::fileInfo(const std::string& folder, const std::string& name) {
    const Child* child = file(folder, name);
    if (!child) return std::nullopt;
    CardFileInfo out;
    out.size = child->info.compressedSize;
    // The modification time where the body gives one, else the capture time, as libgphoto2 takes it.
    out.captured = secondsOf(child->info.modificationDate);
    if (out.captured == 0) out.captured = secondsOf(child->info.captureDate);
    return out;
}

std::optional<std::size_t> PtpCard::read(const std::string& folder, const std::string& name, std::uint64_t offset,
                                         std::uint8_t* buffer, std::size_t size) {
    const Child* child = file(folder, name);
    if (!child) return std::nullopt;
    if (!buffer && size > 0) return failed(CardFailure::kNoAnswer, "nowhere to read into");
    // GetPartialObject takes a 32-bit offset and length.
    if (offset > UINT32_MAX) return failed(CardFailure::kNoAnswer, "the part asked for lies past 4 GiB");
    const std::size_t ask = static_cast<std::size_t>(std::min<std::uint64_t>(size, UINT32_MAX));
    const std::array<std::uint32_t, 3> params{child->handle, static_cast<std::uint32_t>(offset),
                                              static_cast<std::uint32_t>(ask)};
    const auto bytes = body_.data(operation::kGetPartialObject, params, ask);
    if (!bytes) return failed();
    if (bytes->size() > ask) return failed(CardFailure::kTooMuch, "the camera sent more than was asked");
    if (!bytes->empty()) std::memcpy(buffer, bytes->data(), bytes->size());
    return bytes->size();
}

}  // namespace frametick::ptp
