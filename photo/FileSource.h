#pragma once
// One opened file, read at chosen offsets: the photo reader's only way into the file
// system. Opening never blocks (a pipe or a device found at the name is refused once
// opened, before any byte is read), and nothing is mapped into memory, so a file cut
// short while it is read ends that reading with an error, not with a signal.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace frametick::photo {

class FileSource {
public:
    virtual ~FileSource() = default;
    // The size when opened.
    virtual std::uint64_t size() const = 0;
    // Reads up to `count` bytes at `offset`; fewer only at the end of the file (or
    // where the file has been cut short since it was opened).
    virtual std::size_t readAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t count) = 0;
    // True when the file's size or modification time differs from when it was opened.
    virtual bool changedSinceOpen() = 0;
};

enum class OpenFailure { None, CannotOpen, NotRegular };

struct OpenedFile {
    std::unique_ptr<FileSource> file;
    OpenFailure failure = OpenFailure::None;
};

// Implemented once per platform (posix/, windows/).
OpenedFile openFileSource(const std::string& path);

// Bytes already in memory, behind the same interface.
std::unique_ptr<FileSource> memorySource(const std::uint8_t* data, std::size_t size);

namespace readhooks {
// Called before every read of an opened file with its path and the offset read: a
// test cuts the file there. Not for use while photos are read on several threads.
void setBeforeRead(std::function<void(const std::string& path, std::uint64_t offset)> hook);
void beforeRead(const std::string& path, std::uint64_t offset);
}  // namespace readhooks

}  // namespace frametick::photo
