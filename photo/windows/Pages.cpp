#include <windows.h>

#include "photo/PageBuffer.h"

namespace frametick::photo::pages {

void* take(std::size_t size) noexcept { return VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE); }

void give(void* pages, std::size_t) noexcept { VirtualFree(pages, 0, MEM_RELEASE); }

}  // namespace frametick::photo::pages
