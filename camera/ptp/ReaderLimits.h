#pragma once
// The most the reader takes of each answer. A body's answer past its bound is refused
// by the carrier before room is made for it (PtpTransport's maxData). The bounds leave
// any real body's answers far inside them; the largest, a folder's handle list, is the
// Linux reader's own bound on a packet (its ptp2 driver's 32 MiB), room for eight
// million objects.

#include <cstddef>

namespace frametick::ptp::limits {

inline constexpr std::size_t kKiB = 1024;
inline constexpr std::size_t kMiB = 1024 * kKiB;

// Five arrays of 16-bit codes and four strings: a real one is a few KiB.
inline constexpr std::size_t kDeviceInfo = 1 * kMiB;
inline constexpr std::size_t kStorageIds = 64 * kKiB;
inline constexpr std::size_t kObjectHandles = 32 * kMiB;
// A fixed part of 52 bytes and four strings of at most 255 characters.
inline constexpr std::size_t kObjectInfo = 64 * kKiB;
// An enumeration form may list many values.
inline constexpr std::size_t kDevicePropDesc = 1 * kMiB;
// A body's first GetEvent answer reports all of its settings, lens lists among them.
inline constexpr std::size_t kEosEvents = 8 * kMiB;

// GetEvent is asked this many times at most for the body's settings to be complete,
// as libgphoto2 asks it while it waits for them.
inline constexpr int kEosEventRounds = 10;

}  // namespace frametick::ptp::limits
