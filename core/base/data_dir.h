// The data folder: $MAROVI_DATA_DIR, else $XDG_DATA_HOME/marovi-pos, else
// ~/.local/share/marovi-pos. Created with owner-only permissions.
#pragma once

#include <filesystem>

namespace marovi {

// The folder the environment names (not created).
std::filesystem::path defaultDataDir();

// Creates the folder (and its parents) if missing and restricts it to its owner.
// Throws marovi::Error with the system's message when it cannot be created.
void ensurePrivateDir(const std::filesystem::path& dir);

// Where an unreadable file is kept aside: "<file>.unreadable-<UTC time>", with a number added
// when that name is taken, so an earlier set-aside file is never overwritten.
std::filesystem::path unreadableAsidePath(const std::filesystem::path& file);

}  // namespace marovi
