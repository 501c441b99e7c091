/*
 * Creates a uniquely named folder under the system temp directory when constructed, and deletes it
 * with everything inside when destroyed.
 */
#include "core/testing/temp_dir.h"

#include <stdlib.h>

#include <string>
#include <system_error>

namespace marovi::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "marovi-test-XXXXXX").string();
  // mkdtemp rewrites the trailing XXXXXX in place, so it needs the string's writable buffer; a
  // null result means no folder was made.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // Every filesystem call below takes this error_code, so the destructor never throws, even if the
  // folder is already gone.
  std::error_code ec;
  // Restore write access first, in case a test made part of the folder read-only.
  for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ec)) {
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  }
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

}  // namespace marovi::testing
