// FileSource over a Win32 file handle: opened for shared reading, checked to be a disk
// file by its handle (a named pipe or a console is refused before any byte is read),
// read at an offset with ReadFile.

#include <windows.h>

#include "photo/FileSource.h"

namespace frametick::photo {
namespace {

class Handle {
public:
    explicit Handle(HANDLE h) : h_(h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    }
    HANDLE get() const { return h_; }
    HANDLE release() {
        HANDLE h = h_;
        h_ = INVALID_HANDLE_VALUE;
        return h;
    }

private:
    HANDLE h_;
};

bool sizeAndTime(HANDLE h, std::uint64_t& size, FILETIME& written) {
    LARGE_INTEGER length{};
    if (!GetFileSizeEx(h, &length)) return false;
    size = static_cast<std::uint64_t>(length.QuadPart);
    return GetFileTime(h, nullptr, nullptr, &written) != 0;
}

class WindowsFileSource final : public FileSource {
public:
    WindowsFileSource(std::string path, HANDLE h, std::uint64_t size, FILETIME written)
        : path_(std::move(path)), h_(h), size_(size), written_(written) {}

    std::uint64_t size() const override { return size_; }

    std::size_t readAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t count) override {
        readhooks::beforeRead(path_, offset);
        constexpr std::size_t kMaxChunk = 1u << 30;  // ReadFile takes a 32-bit count
        std::size_t done = 0;
        while (done < count) {
            OVERLAPPED at{};
            const std::uint64_t where = offset + done;
            at.Offset = static_cast<DWORD>(where & 0xffffffffu);
            at.OffsetHigh = static_cast<DWORD>(where >> 32);
            DWORD got = 0;
            const DWORD want = static_cast<DWORD>(count - done < kMaxChunk ? count - done : kMaxChunk);
            if (!ReadFile(h_.get(), buffer + done, want, &got, &at) || got == 0) break;
            done += got;
        }
        return done;
    }

    bool changedSinceOpen() override {
        std::uint64_t size = 0;
        FILETIME written{};
        if (!sizeAndTime(h_.get(), size, written)) return true;
        return size != size_ || CompareFileTime(&written, &written_) != 0;
    }

private:
    std::string path_;
    Handle h_;
    std::uint64_t size_;
    FILETIME written_;
};

}  // namespace

OpenedFile openFileSource(const std::string& path) {
    // The path is in the ANSI code page, as the command line gives it.
    Handle h(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (h.get() == INVALID_HANDLE_VALUE) return {nullptr, OpenFailure::CannotOpen};
    if (GetFileType(h.get()) != FILE_TYPE_DISK) return {nullptr, OpenFailure::NotRegular};
    std::uint64_t size = 0;
    FILETIME written{};
    if (!sizeAndTime(h.get(), size, written)) return {nullptr, OpenFailure::CannotOpen};
    return {std::make_unique<WindowsFileSource>(path, h.release(), size, written), OpenFailure::None};
}

}  // namespace frametick::photo
