/*
 * Registers the sync methods with no access requirement. Each method forwards to the engine's
 * cycle or scheduler and replies with the cycle result as JSON, or with null for the scheduler
 * calls.
 */
#include "core/api/methods.h"

namespace marovi {

void registerSyncMethods(Api& api, SyncEngine& sync) {
  const Access open = Access::none();
  api.add("sync.run", open,
          [&sync](const Args&) -> Json { return sync.cycle().runSyncCycle().toJson(); });
  api.add("sync.status", open,
          [&sync](const Args&) -> Json { return sync.cycle().readSyncStatus().toJson(); });
  api.add("sync.current", open,
          [&sync](const Args&) -> Json { return sync.cycle().status().toJson(); });
  api.add("sync.startScheduler", open, [&sync](const Args&) -> Json {
    sync.scheduler().startSyncScheduler();
    return nullptr;
  });
  api.add("sync.stopScheduler", open, [&sync](const Args&) -> Json {
    sync.scheduler().stopSyncScheduler();
    return nullptr;
  });
}

}  // namespace marovi
