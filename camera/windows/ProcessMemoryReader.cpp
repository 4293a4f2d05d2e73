#include "ProcessMemoryReader.h"

#include <windows.h>

#include <cstring>

namespace frametick::windows {
namespace {

template <typename T>
std::optional<T> readAt(std::uint32_t address) {
    unsigned char bytes[sizeof(T)];
    SIZE_T read = 0;
    const auto* source = reinterpret_cast<LPCVOID>(static_cast<std::uintptr_t>(address));
    if (!ReadProcessMemory(GetCurrentProcess(), source, bytes, sizeof bytes, &read) || read != sizeof bytes)
        return std::nullopt;
    T value;  // Windows runs little-endian, as the cache is laid out
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

}  // namespace

std::optional<std::uint16_t> ProcessMemoryReader::read16(std::uint32_t address) const {
    return readAt<std::uint16_t>(address);
}

std::optional<std::uint32_t> ProcessMemoryReader::read32(std::uint32_t address) const {
    return readAt<std::uint32_t>(address);
}

}  // namespace frametick::windows
