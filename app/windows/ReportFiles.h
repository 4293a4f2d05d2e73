#pragma once
// The report's file on Windows: the name Save Report proposes, and the page written
// whole or not at all. Made from a camera's texts, the name must not steer where the
// file goes or name a device; the file must not be written through whatever else
// lies at its name.
//
// These stand in for the shared name maker and writer of report/ until the window
// links them: the same signatures, so that the window's sharing changes only the
// namespace it calls.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace frametick::app::windows {

// Well inside the 255 that file systems allow, with room for the temporary's name.
inline constexpr std::size_t kMaxReportNameBytes = 120;

// CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, CONIN$, CONOUT$, in any case, alone or
// before an extension or trailing dots and spaces: Windows opens the device.
bool isReservedWindowsName(std::string_view fileName);

// "<model> <serial> <date>.html" (UTF-8): path separators, controls and the other
// characters Windows refuses become "_", bidirectional controls are left out,
// leading dots and trailing dots and spaces go, a device name gets "_" before it, and
// the name is cut at a character's boundary to kMaxReportNameBytes. An empty model or
// serial is left out.
std::string proposedReportName(std::string_view model, std::string_view serial, std::string_view date);

// Writes `page` into a temporary created new beside `path`, then renames it over
// `path`. A target that exists and is not a regular file (a folder, a device such as
// NUL, a link) is refused and left alone. "" when written, else why not, worded to
// follow "the report PATH ".
std::string writeReportFile(const std::filesystem::path& path, std::string_view page);

}  // namespace frametick::app::windows
