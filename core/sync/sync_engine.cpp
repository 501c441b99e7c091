#include "core/sync/sync_engine.h"

namespace marovi {

SyncEngine::SyncEngine(LocalDb& db, SettingsStore& settings, CloudSession& cloud,
                       PageSignals& signals, SyncCycle::StatusListener onStatus, Clock& clock,
                       WaitClock& waitClock)
    : pusher_(db, settings, cloud, clock),
      cycle_(db, settings, cloud, pusher_, signals, std::move(onStatus), clock),
      linking_(cloud, db, settings, cycle_, clock),
      scheduler_([this] { return cycle_.runSyncCycle().ok; }, [this] { return cycle_.isRunning(); },
                 waitClock) {
  cycle_.onCompleted([this] { scheduler_.resetFailures(); });
  signals.onTrigger([this](const std::string&) { scheduler_.trigger(); });
}

}  // namespace marovi
