/*
 * Works out where the program keeps its files, creates that folder for its owner alone, and picks
 * a free name to move a damaged file to. defaultDataDir only reads the environment.
 * ensurePrivateDir must run before anything is written there. unreadableAsidePath only chooses the
 * name and leaves the move to its caller.
 */
#include "core/base/data_dir.h"

#include <cstdlib>
#include <system_error>

#include "core/base/clock.h"
#include "core/base/error.h"

namespace marovi {

std::filesystem::path defaultDataDir() {
  // An empty variable counts as unset, so the next choice is tried.
  if (const char* dir = std::getenv("MAROVI_DATA_DIR"); dir && *dir) return dir;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    return std::filesystem::path(xdg) / "marovi-pos";
  }
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : ".") / ".local" / "share" / "marovi-pos";
}

void ensurePrivateDir(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) throw Error("Cannot create the data folder " + dir.string() + ": " + ec.message());
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace, ec);
}

std::filesystem::path unreadableAsidePath(const std::filesystem::path& file) {
  std::string stamp;  // "20250131T080509.123Z": the UTC time, safe in a file name
  for (char c : nowIso()) {
    if (c != '-' && c != ':') stamp += c;
  }
  std::filesystem::path aside = file;
  aside += ".unreadable-" + stamp;
  // Tries "-1", "-2" and so on after the stamp until no file has that name.
  for (int n = 1; std::filesystem::exists(aside); ++n) {
    aside = file;
    aside += ".unreadable-" + stamp + "-" + std::to_string(n);
  }
  return aside;
}

}  // namespace marovi
