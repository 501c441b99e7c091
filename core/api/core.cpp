#include "core/api/core.h"

#include "core/api/cloud_methods.h"
#include "core/api/data_methods.h"
#include "core/api/sync_methods.h"
#include "core/api/staff_methods.h"
#include "core/base/data_dir.h"

namespace marovi {

namespace {
// The folder must exist, owner-only, before any store opens in it.
std::filesystem::path preparedDir(std::filesystem::path dir) {
  ensurePrivateDir(dir);
  return dir;
}
}  // namespace

Core::Core(std::filesystem::path dataDir, CoreOptions options)
    : dataDir_(preparedDir(std::move(dataDir))),
      ownHttp_(options.http ? nullptr : std::make_unique<CurlTransport>()),
      http_(options.http ? *options.http : *ownHttp_),
      clock_(options.clock ? *options.clock : systemClock()),
      db_(dataDir_),
      kv_(dataDir_),
      settings_(db_),
      cloud_(options.cloud.value_or(CloudConfig::fromBuildAndEnvironment()), http_, clock_, kv_,
             settings_) {
  registerDataMethods(api_, *this);
  registerCloudMethods(api_, *this);
  registerSyncMethods(api_, *this);
  registerStaffMethods(api_, *this);
}

Core::~Core() { shutdown(); }

void Core::shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  sync_.scheduler().stopSyncScheduler();
  events_.close();
  db_.saveDb();
}

}  // namespace marovi
