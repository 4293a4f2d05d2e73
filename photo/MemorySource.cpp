// Bytes in memory as a FileSource, and the test hook every platform's source calls.

#include <algorithm>
#include <cstring>
#include <utility>

#include "photo/FileSource.h"

namespace frametick::photo {
namespace {

class MemorySource final : public FileSource {
public:
    MemorySource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint64_t size() const override { return size_; }
    std::size_t readAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t count) override {
        if (offset >= size_) return 0;
        // offset < size_, which is a size_t, so what is left fits a size_t.
        const std::size_t n = std::min(count, static_cast<std::size_t>(size_ - offset));
        std::memcpy(buffer, data_ + offset, n);
        return n;
    }
    bool changedSinceOpen() override { return false; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

std::function<void(const std::string&, std::uint64_t)>& hook() {
    static std::function<void(const std::string&, std::uint64_t)> beforeRead;
    return beforeRead;
}

}  // namespace

std::unique_ptr<FileSource> memorySource(const std::uint8_t* data, std::size_t size) {
    return std::make_unique<MemorySource>(data, size);
}

namespace readhooks {
void setBeforeRead(std::function<void(const std::string&, std::uint64_t)> h) { hook() = std::move(h); }
void beforeRead(const std::string& path, std::uint64_t offset) {
    if (hook()) hook()(path, offset);
}
}  // namespace readhooks

}  // namespace frametick::photo
