// FileSource in a browser's Web Worker: the file is the File the worker was handed
// (app/web/worker.js sets it as Module.frametickFile), and each range the reader asks
// for is read with Blob.slice and FileReaderSync, so only the bytes asked for are
// ever in memory. A File read after the file on disk changed fails to read: the read
// comes back short, and the source says it changed.

#include <emscripten/emscripten.h>

#include <algorithm>
#include <string>
#include <utility>

#include "photo/FileSource.h"

// The worker's current file: its size, or -1 when `name` is not its name.
EM_JS(double, frametick_file_size, (const char* name), {
    const file = Module.frametickFile;
    return file && file.name === UTF8ToString(name) ? file.size : -1;
});

// Reads up to `count` bytes at `offset` into `buffer`; the bytes read, or -1 when the
// browser could not read them.
EM_JS(int, frametick_file_read, (double offset, unsigned char* buffer, int count), {
    try {
        const slice = Module.frametickFile.slice(offset, offset + count);
        const bytes = new Uint8Array(new FileReaderSync().readAsArrayBuffer(slice));
        HEAPU8.set(bytes, buffer);
        return bytes.length;
    } catch (e) {
        return -1;
    }
});

namespace frametick::photo {
namespace {

// One read of the browser's at most this many bytes, so that a read's copy in the
// worker's JavaScript heap stays small beside the reader's own buffer.
constexpr std::size_t kSliceBytes = 8u << 20;

class BlobFileSource final : public FileSource {
public:
    BlobFileSource(std::string name, std::uint64_t size) : name_(std::move(name)), size_(size) {}

    std::uint64_t size() const override { return size_; }

    std::size_t readAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t count) override {
        readhooks::beforeRead(name_, offset);
        std::size_t done = 0;
        while (done < count && offset + done < size_) {
            const std::size_t ask = std::min(count - done, kSliceBytes);
            const int n = frametick_file_read(static_cast<double>(offset + done), buffer + done, static_cast<int>(ask));
            if (n < 0) failed_ = true;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        return done;
    }

    bool changedSinceOpen() override { return failed_; }

private:
    std::string name_;
    std::uint64_t size_;
    bool failed_ = false;
};

}  // namespace

OpenedFile openFileSource(const std::string& path) {
    const double size = frametick_file_size(path.c_str());
    // A File is always a file's bytes (a folder's entries never reach the worker).
    if (size < 0) return {nullptr, OpenFailure::CannotOpen};
    return {std::make_unique<BlobFileSource>(path, static_cast<std::uint64_t>(size)), OpenFailure::None};
}

}  // namespace frametick::photo
