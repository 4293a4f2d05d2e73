#pragma once
// The seam to the card in a camera whose session is open: its folders and files, and
// parts of a file. Read-only: nothing here can write to the card.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace frametick {

struct CardFileInfo {
    std::uint64_t size = 0;      // as the camera reports it, which may not be true
    std::int64_t captured = 0;   // seconds since 1970 as the camera reports them; 0: not said
};

class CameraCard {
public:
    virtual ~CameraCard() = default;
    // Names directly inside `folder` ("/" is the top); nullopt when it cannot be listed.
    virtual std::optional<std::vector<std::string>> folders(const std::string& folder) = 0;
    virtual std::optional<std::vector<std::string>> files(const std::string& folder) = 0;
    virtual std::optional<CardFileInfo> fileInfo(const std::string& folder, const std::string& name) = 0;
    // Reads at most `size` bytes from `offset` into `buffer`: the number read, which may
    // be fewer (0 past the end); nullopt when the camera failed to answer.
    virtual std::optional<std::size_t> read(const std::string& folder, const std::string& name, std::uint64_t offset,
                                            std::uint8_t* buffer, std::size_t size) = 0;
    // Why the last call failed, in a few words for a note; empty when it did not say.
    virtual std::string lastError() const { return {}; }
};

}  // namespace frametick
