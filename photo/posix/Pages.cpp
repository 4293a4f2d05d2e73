#include <sys/mman.h>

#include "photo/PageBuffer.h"

namespace frametick::photo::pages {

// Not populated: a raw's pixels are never written, and their pages never taken.
void* take(std::size_t size) noexcept {
    void* pages = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return pages == MAP_FAILED ? nullptr : pages;
}

void give(void* pages, std::size_t size) noexcept { ::munmap(pages, size); }

}  // namespace frametick::photo::pages
