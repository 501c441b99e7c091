/*
 * Builds one program's sync services over shared storage, settings and cloud session and wires
 * them together: the scheduler runs cycles, completed cycles reset its failures, page signals
 * trigger it, and pushes after a sale run in the background.
 */
#include "core/sync/sync_engine.h"

#include "core/base/log.h"

namespace marovi {

SyncEngine::SyncEngine(LocalDb& db, SettingsStore& settings, CloudSession& cloud,
                       PageSignals& signals, SyncCycle::StatusListener onStatus, Clock& clock,
                       WaitClock& waitClock)
    : signals_(signals),
      pusher_(db, settings, cloud, clock),
      cycle_(db, settings, cloud, pusher_, signals, std::move(onStatus), clock),
      linking_(cloud, db, settings, cycle_, clock),
      scheduler_([this] { return cycle_.runSyncCycle().ok; }, [this] { return cycle_.isRunning(); },
                 waitClock) {
  cycle_.onCompleted([this] { scheduler_.resetFailures(); });
  signals.onTrigger([this](const std::string&) { scheduler_.trigger(); });
}

SyncEngine::~SyncEngine() { pushes_.waitAll(); }

void SyncEngine::pushInBackground() {
  if (!signals_.isOnline()) return;
  pushes_.start("Push after sale failed:", [this] {
    PushResult result = pusher_.pushQueue();
    if (result.failed > 0) logger().warn("Push after sale: {} change(s) wait", result.failed);
  });
}

}  // namespace marovi
