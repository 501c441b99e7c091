/*
 * Checks that values survive closing and reopening the store, that the file is owner-only, and
 * that a file which is not a database is moved aside instead of making the constructor fail.
 */
#include "core/data/kv_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "core/testing/temp_dir.h"

namespace marovi {
namespace {

using testing::TempDir;

TEST(KvStore, KeepsValuesAcrossReopeningInAnOwnerOnlyFile) {
  TempDir dir;
  {
    KvStore kv(dir.path());
    kv.set("marovi-locale", "{\"state\":{\"locale\":\"sw\"},\"version\":0}");
    kv.set("gone", "x");
    kv.remove("gone");
  }
  KvStore kv(dir.path());
  EXPECT_EQ(kv.get("marovi-locale"), "{\"state\":{\"locale\":\"sw\"},\"version\":0}");
  EXPECT_EQ(kv.get("gone"), std::nullopt);
  struct stat info {};
  ASSERT_EQ(::stat((dir.path() / "store.db").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  kv.clear();
  EXPECT_EQ(kv.get("marovi-locale"), std::nullopt);
}

TEST(KvStore, UnreadableFileIsSetAsideNotFatal) {
  TempDir dir;
  std::ofstream(dir.path() / "store.db") << "garbage that is long enough to not be a database....."
                                            "..............................................";
  KvStore kv(dir.path());
  kv.set("k", "v");
  EXPECT_EQ(kv.get("k"), "v");
  int aside = 0;
  for (auto& entry : std::filesystem::directory_iterator(dir.path())) {
    // rfind at position 0 tests for the prefix; exactly one set-aside file must exist.
    aside += entry.path().filename().string().rfind("store.db.unreadable-", 0) == 0;
  }
  EXPECT_EQ(aside, 1);
}

}  // namespace
}  // namespace marovi
