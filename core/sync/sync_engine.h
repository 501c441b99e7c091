// SyncEngine — the synchronisation services of one running program, wired together: the queue
// pusher, the sync cycle, its scheduler (started by the UI, stopped on shut-down) and branch
// linking. A completed cycle resets the scheduler's failure count; the page's visibility, focus
// and network-back signals trigger the scheduler.
//
// Thread safety: the services are thread-safe; construct and destroy on one thread.
#pragma once

#include "core/app/page_signals.h"
#include "core/base/background_runs.h"
#include "core/sync/branch_linking.h"
#include "core/sync/push.h"
#include "core/sync/sync_cycle.h"
#include "core/sync/sync_scheduler.h"

namespace marovi {

class SyncEngine {
 public:
  SyncEngine(LocalDb& db, SettingsStore& settings, CloudSession& cloud, PageSignals& signals,
             SyncCycle::StatusListener onStatus, Clock& clock,
             WaitClock& waitClock = steadyWaitClock());

  QueuePusher& pusher() { return pusher_; }
  SyncCycle& cycle() { return cycle_; }
  SyncScheduler& scheduler() { return scheduler_; }
  BranchLinking& linking() { return linking_; }

  // Starts a push of the outbound queue on a thread of its own and returns at once (a completed
  // sale goes up without waiting for the next cycle). Skipped while the page reports no network;
  // failures are logged, and the entries stay queued for the next cycle.
  void pushInBackground();
  // Waits for background pushes.
  ~SyncEngine();

 private:
  PageSignals& signals_;
  BackgroundRuns pushes_;
  QueuePusher pusher_;
  SyncCycle cycle_;
  BranchLinking linking_;
  SyncScheduler scheduler_;  // last: stopped first, while the cycle still exists
};

}  // namespace marovi
