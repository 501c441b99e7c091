#include "core/api/core.h"

#include "core/api/data_methods.h"
#include "core/base/data_dir.h"

namespace marovi {

namespace {
// The folder must exist, owner-only, before any store opens in it.
std::filesystem::path preparedDir(std::filesystem::path dir) {
  ensurePrivateDir(dir);
  return dir;
}
}  // namespace

Core::Core(std::filesystem::path dataDir)
    : dataDir_(preparedDir(std::move(dataDir))), db_(dataDir_), kv_(dataDir_), settings_(db_) {
  registerDataMethods(api_, *this);
}

Core::~Core() { shutdown(); }

void Core::shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  events_.close();
  db_.saveDb();
}

}  // namespace marovi
