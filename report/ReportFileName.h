#pragma once
// File names made from what a camera says: its model and serial are outside text,
// and must not steer where a file goes or name a device.

#include <cstddef>
#include <string>
#include <string_view>

namespace frametick::app {

// The most bytes a proposed name takes, extension included: well inside the 255 that
// file systems allow, with room for the temporary's longer name beside it.
inline constexpr std::size_t kMaxReportNameBytes = 120;

// True for the names Windows gives to devices whatever the folder or extension
// (CON, PRN, AUX, NUL, COM1–COM9, LPT1–LPT9, CONIN$, CONOUT$, in any case, with
// spaces or dots after them): a file so named opens the device.
bool isReservedWindowsName(std::string_view fileName);

// "<model> <serial> <date>.html", safe to create on any platform: path separators,
// control and other characters Windows refuses become "_", bidirectional controls
// and other unseen characters (ui/CharacterClasses.h) are left out, leading dots and trailing dots and spaces go, a reserved device name
// gets "_" before it, and the name is cut (at a character's boundary) to
// kMaxReportNameBytes. An empty model or serial is left out.
std::string proposedReportName(std::string_view model, std::string_view serial, std::string_view date);

}  // namespace frametick::app
