#pragma once
// Hand-built maker notes for the reader's tests.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace frametick::photo {

using Bytes = std::vector<std::uint8_t>;

// Builds a maker note: a header, then one directory, then the data area; offsets of
// values that do not fit inline are written as `base + position in the note`.
struct NoteBuilder {
    bool little = true;

    void put16(Bytes& b, std::size_t at, std::uint16_t v) const {
        b[at + (little ? 0 : 1)] = static_cast<std::uint8_t>(v);
        b[at + (little ? 1 : 0)] = static_cast<std::uint8_t>(v >> 8);
    }
    void put32(Bytes& b, std::size_t at, std::uint32_t v) const {
        for (std::size_t i = 0; i < 4; ++i)
            b[at + (little ? i : 3 - i)] = static_cast<std::uint8_t>(v >> (8 * i));
    }

    struct Entry {
        std::uint16_t tag;
        std::uint16_t type;
        Bytes value;  // its bytes; count follows from the type's size
    };

    // `header` then the directory at `directoryAt`; offsets are written as position + base.
    Bytes build(const std::string& header, std::size_t directoryAt, std::int64_t base,
                const std::vector<Entry>& entries) const {
        Bytes b(header.begin(), header.end());
        b.resize(directoryAt + 2 + entries.size() * 12 + 4, 0);
        put16(b, directoryAt, static_cast<std::uint16_t>(entries.size()));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            const std::size_t at = directoryAt + 2 + i * 12;
            const std::size_t unit = e.type == 3 ? 2 : e.type == 4 ? 4 : 1;
            put16(b, at, e.tag);
            put16(b, at + 2, e.type);
            put32(b, at + 4, static_cast<std::uint32_t>(e.value.size() / unit));
            if (e.value.size() <= 4) {
                std::copy(e.value.begin(), e.value.end(), b.begin() + static_cast<std::ptrdiff_t>(at + 8));
            } else {
                const std::size_t data = b.size();
                b.insert(b.end(), e.value.begin(), e.value.end());
                put32(b, at + 8, static_cast<std::uint32_t>(static_cast<std::int64_t>(data) + base));
            }
        }
        return b;
    }
};


// A Pentax count enciphered the way the camera does, from the date's and time's bytes
// (big-endian words, the time's missing fourth byte taken as zero).
inline Bytes encipherPentaxCount(std::uint32_t count, const Bytes& date, const Bytes& time) {
    auto word = [](const Bytes& b) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | (i < b.size() ? b[i] : 0u);
        return v;
    };
    const std::uint32_t stored = count ^ word(date) ^ (0xffffffffu - word(time));
    return {static_cast<std::uint8_t>(stored >> 24), static_cast<std::uint8_t>(stored >> 16),
            static_cast<std::uint8_t>(stored >> 8), static_cast<std::uint8_t>(stored)};
}

}  // namespace frametick::photo
