#include "photo/PageBuffer.h"

#include <condition_variable>
#include <mutex>
#include <new>
#include <utility>

namespace frametick::photo {
namespace {

// The bytes of whole-file copies held now, by every thread.
class Budget {
public:
    void take(std::size_t size) {
        std::unique_lock lock(mutex_);
        // Nothing held, or room left, or this thread holds a copy already (waiting
        // then could wait for itself).
        room_.wait(lock, [&] { return held_ == 0 || held_ + size <= kPageBudget || heldHere_ > 0; });
        held_ += size;
        ++heldHere_;
    }
    void give(std::size_t size) noexcept {
        {
            std::lock_guard lock(mutex_);
            held_ -= size;
            --heldHere_;
        }
        room_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable room_;
    std::size_t held_ = 0;
    static thread_local unsigned heldHere_;
};
thread_local unsigned Budget::heldHere_ = 0;

Budget& budget() {
    static Budget shared;
    return shared;
}

}  // namespace

PageBuffer::PageBuffer(std::size_t size) {
    if (size == 0) return;
    budget().take(size);
    void* taken = pages::take(size);
    if (!taken) {
        budget().give(size);
        throw std::bad_alloc();
    }
    data_ = static_cast<std::uint8_t*>(taken);
    size_ = size;
}

PageBuffer::~PageBuffer() { release(); }

PageBuffer::PageBuffer(PageBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

PageBuffer& PageBuffer::operator=(PageBuffer&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void PageBuffer::release() noexcept {
    if (!data_) return;
    pages::give(data_, size_);
    budget().give(size_);
    data_ = nullptr;
    size_ = 0;
}

}  // namespace frametick::photo
