#pragma once
// The history is its owner's alone: the folder and the file are made so, before
// SQLite opens them (its journal files take the database file's permissions).
// One implementation per platform, in linux/ and windows/.

#include <filesystem>
#include <string>

namespace frametick::history {

// Creates the folder (and its parents) if missing; a folder made here is its owner's
// only. Returns an empty string, or why it failed.
std::string makePrivateFolder(const std::filesystem::path& folder);

// Creates the file empty and owner-only if missing, and takes group and other access
// away from an existing one. Returns an empty string, or why it failed: a FIFO, a
// device or a folder at its place is refused without waiting on it.
std::string makePrivateFile(const std::filesystem::path& file);

// Why what lies at `file` cannot be a history ("it is a FIFO, not a regular file"),
// or an empty string for a regular file or nothing at all. Opened without blocking
// and then looked at, so that a FIFO or a device cannot hold the program.
std::string notARegularFile(const std::filesystem::path& file);

}  // namespace frametick::history
