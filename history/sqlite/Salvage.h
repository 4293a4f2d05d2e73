#pragma once
// What a damaged history still holds. SQLite stops at the first damaged page it
// meets on its way down a table, so a flipped byte near the top hides every reading;
// here the file is read page by page instead, and every row of the readings table
// that is still whole on its page is taken, whatever links to it are broken.

#include <cstddef>
#include <filesystem>
#include <optional>

#include "Sqlite.h"

namespace frametick::history {

// Copies every whole reading of the history file `damaged` into `target`, a history
// laid out already, a body's count kept once as always. Returns how many it copied, or
// nullopt when `damaged` is no Frametick history at all (another program's file).
// Never throws for what the damaged file holds; throws sql::Error when `target`
// cannot be written.
std::optional<std::size_t> salvageReadings(const std::filesystem::path& damaged, sql::Database& target);

}  // namespace frametick::history
