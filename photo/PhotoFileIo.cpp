#include "photo/PhotoFileIo.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <utility>

#include "photo/ReadLimits.h"
#include "photo/TiffImageData.h"
#include "photo/TiffGuard.h"

namespace frametick::photo {

PhotoFileIo::PhotoFileIo(std::unique_ptr<FileSource> source, std::string path)
    : source_(std::move(source)), path_(std::move(path)), size_(source_->size()) {}

int PhotoFileIo::open() {
    position_ = 0;
    eof_ = false;
    open_ = true;
    return 0;
}

int PhotoFileIo::close() {
    munmap();
    open_ = false;
    return 0;
}

std::size_t PhotoFileIo::readHere(std::uint8_t* buffer, std::size_t count) {
    if (position_ >= size_) {
        eof_ = true;
        return 0;
    }
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - position_));
    std::size_t got = 0;
    if (wanted <= kSmallRead) {
        // Small reads (and getb's single bytes) come from a window read ahead, not a
        // call into the system each.
        if (position_ < windowStart_ || position_ + wanted > windowStart_ + window_.size()) {
            // A read that goes on where the window ends (a marker scan, a directory read
            // entry by entry) doubles the next window, up to kWindowBytes; one elsewhere
            // (a PNG chunk's header after its data was skipped) starts small again, so a
            // file walked by its headers is not read whole.
            const bool goesOn = !window_.empty() && position_ >= windowStart_ &&
                                position_ <= windowStart_ + window_.size();
            windowBytes_ = goesOn ? std::min(windowBytes_ * 2, kWindowBytes) : kFirstWindowBytes;
            window_.resize(static_cast<std::size_t>(
                std::min<std::uint64_t>(std::max(windowBytes_, wanted), size_ - position_)));
            windowStart_ = position_;
            if (source_->readAt(position_, window_.data(), window_.size()) < window_.size()) {
                window_.clear();
                throw FileChanged();
            }
        }
        std::memcpy(buffer, window_.data() + (position_ - windowStart_), wanted);
        got = wanted;
    } else {
        got = source_->readAt(position_, buffer, wanted);
    }
    if (got < wanted) throw FileChanged();  // the file is shorter than when it was opened
    position_ += got;
    if (got < count) eof_ = true;
    return got;
}

Exiv2::DataBuf PhotoFileIo::read(long count) {
    if (count <= 0) return Exiv2::DataBuf();
    // Never more than the file holds, and never past the budget.
    const std::uint64_t left = position_ < size_ ? size_ - position_ : 0;
    const auto wanted = std::min<std::uint64_t>(static_cast<std::uint64_t>(count), left);
    if (bytesRead_ + wanted > kMaxReadBytes)
        throw ReadLimitExceeded("The photo's metadata asks for more than " + megabytes(kMaxReadBytes) +
                                " to be read, so it was not read further.");
    Exiv2::DataBuf buffer(static_cast<long>(wanted));
    const std::size_t got = readHere(buffer.pData_, static_cast<std::size_t>(wanted));
    bytesRead_ += got;
    if (wanted < static_cast<std::uint64_t>(count)) eof_ = true;
    buffer.size_ = static_cast<long>(got);
    keepCuts(guardExifBlock({buffer.pData_, got}, &trimmed_));
    return buffer;
}

long PhotoFileIo::read(Exiv2::byte* buffer, long count) {
    if (count <= 0) return 0;
    const std::uint64_t left = position_ < size_ ? size_ - position_ : 0;
    bytesRead_ += std::min<std::uint64_t>(static_cast<std::uint64_t>(count), left);  // what the file can give
    if (bytesRead_ > kMaxReadBytes)
        throw ReadLimitExceeded("The photo's metadata asks for more than " + megabytes(kMaxReadBytes) +
                                " to be read, so it was not read further.");
    if (const std::optional<std::size_t> used = usedHeadOfBox(static_cast<std::size_t>(count))) {
        const std::size_t got = readHere(buffer, *used);
        const std::size_t rest = static_cast<std::size_t>(std::min<std::uint64_t>(
            static_cast<std::uint64_t>(count) - got, position_ < size_ ? size_ - position_ : 0));
        std::memset(buffer + got, 0, rest);  // never looked at: left unread
        position_ += rest;
        if (got + rest < static_cast<std::size_t>(count)) eof_ = true;
        return static_cast<long>(got + rest);
    }
    const std::size_t got = readHere(buffer, static_cast<std::size_t>(count));
    keepCuts(guardExifBlock({buffer, got}, &trimmed_));
    return static_cast<long>(got);
}

std::optional<std::size_t> PhotoFileIo::usedHeadOfBox(std::size_t count) {
    // A box's header (size, type) or large header (1, type, 64-bit size) before the
    // position, naming a box whose contents are exactly what is asked for.
    constexpr std::size_t kHeader = 8;
    constexpr std::size_t kLargeHeader = 16;
    if (count <= kBoxHeadBytes || position_ < kHeader) return std::nullopt;
    if (!bmff_) {
        std::array<std::uint8_t, kHeader> start{};
        bmff_ = source_->readAt(0, start.data(), start.size()) == start.size() &&
                std::memcmp(&start[4], kFileTypeBox, 4) == 0;
    }
    if (!*bmff_) return std::nullopt;
    std::array<std::uint8_t, kLargeHeader> header{};
    const std::size_t before = static_cast<std::size_t>(std::min<std::uint64_t>(position_, kLargeHeader));
    if (source_->readAt(position_ - before, header.data() + kLargeHeader - before, before) < before) throw FileChanged();
    const auto be = [&](std::size_t at, std::size_t bytes) {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < bytes; ++i) value = value << 8 | header[at + i];
        return value;
    };
    const std::uint8_t* type = &header[kLargeHeader - 4];
    std::uint64_t boxSize = be(kLargeHeader - kHeader, 4);
    std::size_t headerBytes = kHeader;
    if (boxSize == 1 && before == kLargeHeader) {  // type at 4..8, size after it
        type = &header[4];
        boxSize = be(kHeader, 8);
        headerBytes = kLargeHeader;
    }
    if (boxSize != count + headerBytes) return std::nullopt;
    for (const char* unused : kBoxesReadForTheirHead)
        if (std::memcmp(type, unused, 4) == 0) return kBoxHeadBytes;
    return std::nullopt;
}

void PhotoFileIo::keepCuts(std::vector<std::string> cuts) {
    // A block read twice is guarded twice: its sentence is said once.
    for (auto& cut : cuts)
        if (std::find(cuts_.begin(), cuts_.end(), cut) == cuts_.end()) cuts_.push_back(std::move(cut));
}

int PhotoFileIo::getb() {
    // One byte at a time is how libexiv2 looks for a marker: a file of empty space
    // would be looked through to its end.
    if (++bytesScanned_ > kMaxScannedBytes)
        throw ReadLimitExceeded("The file holds more than " + megabytes(kMaxScannedBytes) +
                                " without a metadata marker, so it was not read further.");
    std::uint8_t byte = 0;
    return readHere(&byte, 1) == 1 ? byte : EOF;
}

void PhotoFileIo::transfer(Exiv2::BasicIo&) { throw Exiv2::Error(Exiv2::kerFunctionNotSupported, "transfer"); }

#if defined(_MSC_VER)
int PhotoFileIo::seek(int64_t offset, Position pos) {
#else
int PhotoFileIo::seek(long offset, Position pos) {
#endif
    std::int64_t base = 0;
    if (pos == cur) base = static_cast<std::int64_t>(position_);
    if (pos == end) base = static_cast<std::int64_t>(size_);
    const std::int64_t target = base + static_cast<std::int64_t>(offset);
    if (target < 0) return 1;
    // As libexiv2's own file reader: a seek past the end succeeds, the next read is short.
    position_ = static_cast<std::uint64_t>(target);
    eof_ = false;
    return 0;
}

Exiv2::byte* PhotoFileIo::mmap(bool writeable) {
    if (writeable) throw Exiv2::Error(Exiv2::kerFunctionNotSupported, "mmap for writing");
    if (!whole_.empty() || size_ == 0) return whole_.data();
    if (size_ > kMaxWholeFileBytes)
        throw ReadLimitExceeded("The file is larger than " + megabytes(kMaxWholeFileBytes) +
                                ", the most Frametick reads of a raw or TIFF file.");
    whole_ = PageBuffer(static_cast<std::size_t>(size_));
    const FillRange fill = [this](std::uint64_t offset, std::size_t count) {
        if (count > 0 && source_->readAt(offset, whole_.data() + offset, count) < count) throw FileChanged();
    };
    // The strips and tiles of a raw's pixels stay zeros, unread: no reading needs them.
    std::uint64_t at = 0;
    for (const ByteRange& unread : tiffImageData({whole_.data(), whole_.size()}, fill)) {
        fill(at, static_cast<std::size_t>(unread.offset - at));
        at = unread.offset + unread.size;
    }
    fill(at, static_cast<std::size_t>(size_ - at));
    keepCuts(guardTiff({whole_.data(), whole_.size()}, &trimmed_));
    return whole_.data();
}

int PhotoFileIo::munmap() {
    whole_ = PageBuffer();
    return 0;
}

long PhotoFileIo::tell() const {
    return position_ > static_cast<std::uint64_t>(std::numeric_limits<long>::max())
               ? std::numeric_limits<long>::max()
               : static_cast<long>(position_);
}

std::size_t PhotoFileIo::size() const {
    return size_ > std::numeric_limits<std::size_t>::max() ? std::numeric_limits<std::size_t>::max()
                                                           : static_cast<std::size_t>(size_);
}

#ifdef EXV_UNICODE_PATH
std::wstring PhotoFileIo::wpath() const { return std::wstring(path_.begin(), path_.end()); }
#endif

}  // namespace frametick::photo
