#pragma once
// Memory for a whole file's copy (a TIFF-based raw that libexiv2 "maps"), taken from
// the system and given back to it when freed. From malloc, such a block of a reader
// thread came from that thread's arena, which kept it after it was freed: with eight
// readers, three DNG copies at once stayed resident for the rest of the run.
// The pages are the system's zero pages until written: a raw's pixels, never read
// (TiffImageData.h), take no memory. The copies are charged whole all the same, since
// libexiv2 copies what a thumbnail's strips hold out of them, read or not.
// The copies of all threads share kPageBudget: a reader whose copy would pass it waits
// until others give theirs back (one copy larger than the budget is made alone), so
// eight readers of 20 MB files no longer hold 160 MB at once. A thread that already
// holds a copy is never made to wait for another.
// The pages come from one implementation per platform (posix/Pages.cpp, windows/Pages.cpp).

#include <cstddef>
#include <cstdint>

namespace frametick::photo {

inline constexpr std::size_t kPageBudget = 16u << 20;

namespace pages {
// Zero-filled pages of the system's; nullptr where it has none.
void* take(std::size_t size) noexcept;
void give(void* pages, std::size_t size) noexcept;
}  // namespace pages

class PageBuffer {
public:
    PageBuffer() = default;
    // `size` bytes, zero-filled, within the budget (waiting for it); throws
    // std::bad_alloc where the system has none.
    explicit PageBuffer(std::size_t size);
    ~PageBuffer();
    PageBuffer(PageBuffer&& other) noexcept;
    PageBuffer& operator=(PageBuffer&& other) noexcept;
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;

    std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

private:
    void release() noexcept;

    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace frametick::photo
