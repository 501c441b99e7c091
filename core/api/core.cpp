/*
 * Builds the application's core: the constructor prepares the data folder, wires the stores and
 * services together by reference, and registers every area's Api methods against them; shutdown
 * stops background work only once.
 */
#include "core/api/core.h"

#include "core/api/methods.h"
#include "core/base/data_dir.h"

namespace marovi {

namespace {
// The folder must exist, owner-only, before any store opens in it.
std::filesystem::path preparedDir(std::filesystem::path dir) {
  ensurePrivateDir(dir);
  return dir;
}
}  // namespace

// Members are built in declaration order, which this list follows: dataDir_ comes first so the
// folder is ready before db_ and kv_ open in it, and ownHttp_ precedes http_ so the reference can
// bind to it when no transport is given.
Core::Core(std::filesystem::path dataDir, CoreOptions options)
    : dataDir_(preparedDir(std::move(dataDir))),
      ownHttp_(options.http ? nullptr : std::make_unique<CurlTransport>()),
      http_(options.http ? *options.http : *ownHttp_),
      clock_(options.clock ? *options.clock : systemClock()),
      db_(dataDir_),
      kv_(dataDir_),
      settings_(db_),
      cloud_(options.cloud.value_or(CloudConfig::fromBuildAndEnvironment()), http_, clock_, kv_,
             settings_),
      portal_(http_, portalBaseUrl()) {
  registerAppMethods(api_, db_, settings_, signals_);
  registerEventsMethods(api_, events_);
  registerSettingsMethods(api_, settings_);
  registerLocaleMethods(api_, kv_, events_);
  registerDataMethods(api_, db_, kv_, clock_, cloud_, auth_, events_);
  registerCloudMethods(api_, cloud_);
  registerSyncMethods(api_, sync_);
  registerOnboardingMethods(api_, sync_.linking(), events_);
  registerOperatorsMethods(api_, db_, clock_, settings_, auth_);
  registerSessionMethods(api_, db_, auth_, cloud_);
  registerScannerMethods(api_);
  registerCatalogueMethods(api_, db_, clock_, settings_);
  // Completing a sale and newly marking a notification both start a background push through sync_,
  // reached via the captured this.
  registerSaleMethods(api_, db_, clock_, settings_, auth_, [this] { sync_.pushInBackground(); });
  registerShiftsMethods(api_, db_, clock_, settings_, auth_);
  registerReportsMethods(api_, db_, clock_, settings_);
  registerExpensesMethods(api_, db_, clock_, settings_);
  registerDashboardMethods(api_, db_, clock_, settings_, cloud_);
  registerRecordsMethods(api_, db_);
  registerStockMethods(api_, db_, clock_, settings_, auth_);
  registerMarketplaceMethods(api_, settings_, portal_, cloud_);
  registerOrdersMethods(api_, db_, settings_, portal_, cloud_);
  registerNotificationsMethods(api_, db_, clock_, auth_, [this] { sync_.pushInBackground(); });
}

Core::~Core() { shutdown(); }

void Core::shutdown() {
  // The flag makes a second call do nothing, such as the destructor's call after an explicit
  // shutdown.
  if (shutDown_) return;
  shutDown_ = true;
  // The sync scheduler is stopped and the long polls are woken first; the database is saved last.
  sync_.scheduler().stopSyncScheduler();
  events_.close();
  db_.saveDb();
}

}  // namespace marovi
