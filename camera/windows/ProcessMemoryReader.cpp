#include "ProcessMemoryReader.h"

#include <windows.h>

#include <cstring>

namespace frametick::windows {
namespace {

constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                            PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

// Every page of [address, address + size) committed and readable. Wine serves
// ReadProcessMemory on its own process from /proc, which reads reserved and
// no-access pages as zeros, so the pages are asked about first.
bool readable(std::uintptr_t address, std::size_t size) {
    const std::uintptr_t end = address + size;
    if (end < address) return false;  // past the top of the address space
    while (address < end) {
        MEMORY_BASIC_INFORMATION info{};
        if (VirtualQuery(reinterpret_cast<LPCVOID>(address), &info, sizeof info) == 0) return false;
        if (info.State != MEM_COMMIT || !(info.Protect & kReadable) || (info.Protect & PAGE_GUARD)) return false;
        address = reinterpret_cast<std::uintptr_t>(info.BaseAddress) + info.RegionSize;
    }
    return true;
}

template <typename T>
std::optional<T> readAt(std::uint32_t address) {
    unsigned char bytes[sizeof(T)];
    if (!readable(address, sizeof bytes)) return std::nullopt;
    SIZE_T read = 0;
    // Still guarded: the pages may go between the question and the read.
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
