#pragma once
// What an SDK of ours hands out: objects behind handles that are numbers of our own,
// checked on every call and never reused, so a stale handle is never taken for a new
// object; and the answers to get-size and get-data for a text property.

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <variant>

#include "SdkTypes.h"

namespace frametick {

template <typename... Kinds>
class SdkObjects {
public:
    using Object = std::variant<Kinds...>;

    SdkHandle store(Object object) {
        const SdkHandle handle = next_;
        next_ += kStep;
        objects_.emplace(handle, std::move(object));
        return handle;
    }
    // nullptr for a handle that is not one of ours, or not of that kind.
    template <typename T>
    T* find(SdkHandle handle) {
        const auto it = objects_.find(handle);
        return it == objects_.end() ? nullptr : std::get_if<T>(&it->second);
    }
    Object* findAny(SdkHandle handle) {
        const auto it = objects_.find(handle);
        return it == objects_.end() ? nullptr : &it->second;
    }
    void erase(SdkHandle handle) { objects_.erase(handle); }
    template <typename T, typename Call>
    void forEach(Call call) {
        for (auto& [handle, object] : objects_)
            if (auto* kind = std::get_if<T>(&object)) call(*kind);
    }
    void clear() { objects_.clear(); }
    std::size_t size() const { return objects_.size(); }

private:
    static constexpr SdkHandle kFirst = 0x1000;
    static constexpr SdkHandle kStep = 0x10;
    std::map<SdkHandle, Object> objects_;
    SdkHandle next_ = kFirst;
};

// The data type get-size reports for text.
inline constexpr std::uint32_t kTextDataType = 2;

// Each SDK's own codes for what a text property's answers can fail with.
struct TextAnswerCodes {
    SdkResult unavailable;
    SdkResult invalidParameter;
    SdkResult bufferTooSmall;
};

// The size of `text` with its terminating zero.
inline SdkResult textPropertySize(const std::string& text, std::uint32_t& dataType, std::uint32_t& size,
                                  const TextAnswerCodes& codes) {
    if (text.size() >= UINT32_MAX) return codes.unavailable;
    dataType = kTextDataType;
    size = static_cast<std::uint32_t>(text.size() + 1);
    return kSdkOk;
}

// `text` and its zero into a buffer of `size` bytes.
inline SdkResult textPropertyData(const std::string& text, std::uint32_t size, void* buffer,
                                  const TextAnswerCodes& codes) {
    if (!buffer) return codes.invalidParameter;
    if (size < text.size() + 1) return codes.bufferTooSmall;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return kSdkOk;
}

}  // namespace frametick
