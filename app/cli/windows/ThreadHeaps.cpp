// frametick-cli.exe's operator new and delete: each thread allocates from a Windows
// heap of its own. The C runtime's one heap is serialised by a critical section;
// --photo's readers allocate small blocks by the million (libexiv2's keys and values),
// and under Wine the contended section spins on RtlWaitOnAddress's and
// RtlWakeAddressSingle's bucket locks: 2,000 photos took 10.8 s on 5 CPUs against
// 1.7 s on 1. A block records its heap, so any thread may free it (a reading made by
// a reader is freed by the printing thread). A thread's heap outlives the thread, as
// blocks it made may.

#include <windows.h>

#include <cstddef>
#include <new>

namespace {

// Before each block: its heap, in a header that keeps the block as aligned as the heap's.
constexpr std::size_t kHeader = 2 * sizeof(void*);

HANDLE threadHeap() {
    thread_local const HANDLE heap = HeapCreate(0, 0, 0);
    return heap ? heap : GetProcessHeap();
}

void* allocate(std::size_t size) noexcept {
    if (size > static_cast<std::size_t>(-1) - kHeader) return nullptr;
    const HANDLE heap = threadHeap();
    auto* base = static_cast<unsigned char*>(HeapAlloc(heap, 0, (size ? size : 1) + kHeader));
    if (!base) return nullptr;
    *reinterpret_cast<HANDLE*>(base) = heap;
    return base + kHeader;
}

void release(void* block) noexcept {
    if (!block) return;
    auto* base = static_cast<unsigned char*>(block) - kHeader;
    HeapFree(*reinterpret_cast<HANDLE*>(base), 0, base);
}

void* allocateOrThrow(std::size_t size) {
    for (;;) {
        if (void* block = allocate(size)) return block;
        const std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

}  // namespace

void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }
