#pragma once
// Where each Canon body that counts its shutter in its photos keeps the count, with
// the conditions ExifTool sets on each layout.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace frametick::photo::canon {

// How the stored 32-bit number becomes the count.
enum class CountForm {
    AsStored,
    HalvesSwapped,  // the two 16-bit halves in the other order
    PlusOne,        // stored as the count less one
};

// Which firmware the layout belongs to (the version in Canon's tag 0x0007).
enum class FirmwareRule {
    Any,
    Exactly,
    // At or after `firmware`, compared as text, character by character, as ExifTool
    // compares them ("1.10.0" comes before "1.6.0").
    AtLeastAsText,
};

struct CountPlace {
    std::string_view model;  // EXIF Model, exactly
    std::uint16_t tag;       // the maker-note block
    std::size_t offset;      // byte offset of the 32-bit count in that block
    CountForm form = CountForm::AsStored;
    bool bigEndianOnly = false;  // counted only where the maker note is big-endian
    std::string_view source;
    // Where ExifTool's Canon.pm documents the layout (its table).
    std::string_view reference;
    std::size_t blockSize = 0;               // the block's exact size; 0 for any
    std::string_view blockStart{};           // the block's first bytes; empty for any
    FirmwareRule firmwareRule = FirmwareRule::Any;
    std::string_view firmware{};             // "1.6.0"
    std::string_view fileType{};             // "JPEG", "CR3"; empty for any
    // 0, 65535 and 0xffffffff stand for no count (composite images, for one).
    bool placeholders = false;
};

std::span<const CountPlace> countPlaces();

// Every place listed for this model, in the order they are tried.
std::span<const CountPlace> countPlacesFor(std::string_view model);

}  // namespace frametick::photo::canon
