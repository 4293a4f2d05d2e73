// Checks the guarded reads of the Windows backend and the test library's memory,
// in real process memory: readable, protected, released and reserved pages, and
// handles that do not fit in 32 bits (in a 64-bit process) or the high half that a
// 32-bit process does not have. Prints "PASS name" / "FAIL name: why"; the
// exit status is the number of failures.

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "ProcessMemoryReader.h"
#include "ReservedMemory.h"
#include "camera/ShutterCountLookup.h"

namespace {

using frametick::windows::ProcessMemoryReader;
using frametick::windows::ReservedMemory;
using frametick::virtualcam::Half;

int failures = 0;

void check(bool ok, const std::string& name) {
    std::printf("%s %s\n", ok ? "PASS" : "FAIL", name.c_str());
    if (!ok) ++failures;
}

std::uint32_t low32(const void* p) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)); }

}  // namespace

int main() {
    ProcessMemoryReader reader;
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    const DWORD page = system.dwPageSize;

    // Memory from the test library's allocator, below 4 GiB.
    ReservedMemory memory;
    const std::uint32_t low = memory.allocate(Half::Low, 16);
    check(low != 0 && low < 0x80000000u, "the test library allocates in the low half");
    memory.write32(low, 0xCAFEF00Du);
    check(reader.read32(low) == 0xCAFEF00Du, "a 32-bit read of real memory");
    if constexpr (sizeof(void*) == 8) {
        const std::uint32_t high = memory.allocate(Half::High, 16);
        check(high >= 0x80000000u, "the test library allocates in the high half below 4 GiB");
        memory.write16(high + 4, 0xBEEF);
        check(reader.read16(high + 4) == 0xBEEF, "a 16-bit read of real memory in the high half");
    } else {
        // A 32-bit process without large-address support owns the low 2 GiB alone:
        // the allocator refuses the high half instead of handing out other memory.
        bool refused = false;
        try {
            memory.allocate(Half::High, 16);
        } catch (const std::bad_alloc&) {
            refused = true;
        }
        check(refused, "a 32-bit process refuses the high half");
        memory.write16(low + 4, 0xBEEF);
        check(reader.read16(low + 4) == 0xBEEF, "a 16-bit read of real memory");
    }

    check(!reader.read32(0) && !reader.read16(20), "null and near-null addresses are unreadable");

    // Pages of our own at a fixed place below 4 GiB: committed, then reserved only.
    auto* block = static_cast<unsigned char*>(VirtualAlloc(nullptr, 2 * page, MEM_RESERVE, PAGE_NOACCESS));
    const bool below4G = (std::uint64_t{reinterpret_cast<std::uintptr_t>(block)} >> 32) == 0;
    if (block && below4G) {
        VirtualAlloc(block, page, MEM_COMMIT, PAGE_READWRITE);
        const std::uint32_t value = 0x12345678u;
        std::memcpy(block + page - 4, &value, 4);
        check(reader.read32(low32(block + page - 4)) == value, "the last word of a committed page");
        check(!reader.read32(low32(block + page - 2)), "a read across into a reserved page is unreadable");
        check(!reader.read32(low32(block + page)), "a reserved page is unreadable");
        DWORD old = 0;
        VirtualProtect(block, page, PAGE_NOACCESS, &old);
        check(!reader.read32(low32(block)), "a no-access page is unreadable");
        VirtualFree(block, 0, MEM_RELEASE);
        check(!reader.read32(low32(block)), "a released page is unreadable");
    } else {
        std::printf("SKIP the system gave no pages below 4 GiB to test protection with\n");
    }

    if constexpr (sizeof(void*) == 8) {
        // A camera handle the 32-bit layout cannot hold: the walk gives nothing.
        auto* distant = VirtualAlloc(nullptr, page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        const auto handle = reinterpret_cast<frametick::SdkHandle>(distant) | 0x100000000ull;
        check(!frametick::findShutterCount(reader, handle), "a camera handle above 4 GiB gives no count");
        VirtualFree(distant, 0, MEM_RELEASE);
    }
    std::fflush(stdout);
    return failures;
}
