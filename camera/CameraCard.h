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

// Why the last call failed, as far as the notes tell it apart.
enum class CardFailure {
    kNoAnswer,  // an error, or the connection was lost
    kTooSlow,   // the reading's deadline passed
    kTooMuch,   // the camera sent more than was asked: refused, nothing kept
    kUnknownLength,  // the camera gave data without saying how much: not read
    kRefused,   // the camera answered that it does not do this (a body without a card)
    kUnplugged, // the camera's USB device went away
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
    // Whether folders of the storage at `storage` ("/store_00010001") lie inside one
    // another in a ring, so that they hang from no top folder and what they hold
    // cannot be reached. Asked only when a storage gave no photo; a card that cannot
    // tell says false.
    virtual bool foldersLoop(const std::string& /*storage*/) { return false; }
    // Why the last call failed, in a few words for a note; empty when it did not say.
    virtual std::string lastError() const { return {}; }
    virtual CardFailure lastFailure() const { return CardFailure::kNoAnswer; }
};

}  // namespace frametick
