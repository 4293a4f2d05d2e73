#pragma once
// Writing a report page to the file a user named, whole or not at all, and never
// through whatever else lies at that name or beside it.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace frametick::app {

// Names the temporary the page is written to, beside the target: called again,
// up to kTemporaryTries times, while the name it gave is taken.
using TemporaryNamer = std::function<std::string()>;
inline constexpr int kTemporaryTries = 64;

// ".frametick-report-1a2b3c4d5e6f7a8b.partial": hidden, and not to be guessed by
// whoever could plant something at it beforehand.
std::string randomTemporaryName();

// Writes `page` to `path`: into a temporary created new in the target's folder (a
// link, pipe or anything else found at its name is never opened), then renamed over
// the target. A target that exists and is not a regular file (a device, a pipe, a
// folder; on Windows also a name such as CON or NUL) is left alone and refused.
// Returns "" when written, else why not, worded to follow "the report PATH ".
std::string writeReportFile(const std::filesystem::path& path, std::string_view page,
                            const TemporaryNamer& namer = randomTemporaryName);

}  // namespace frametick::app
