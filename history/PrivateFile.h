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
// away from an existing one. Returns an empty string, or why it failed.
std::string makePrivateFile(const std::filesystem::path& file);

}  // namespace frametick::history
