#include "core/sync/sync_engine.h"

#include <chrono>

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

SyncEngine::~SyncEngine() {
  std::vector<std::future<void>> running;
  {
    std::lock_guard lock(pushesMutex_);
    running.swap(pushes_);
  }
  for (auto& push : running) push.wait();
}

void SyncEngine::pushInBackground() {
  if (!signals_.isOnline()) return;
  std::lock_guard lock(pushesMutex_);
  std::erase_if(pushes_, [](std::future<void>& push) {
    return push.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  });
  pushes_.push_back(std::async(std::launch::async, [this] {
    try {
      PushResult result = pusher_.pushQueue();
      if (result.failed > 0) logger().warn("Push after sale: {} change(s) wait", result.failed);
    } catch (const std::exception& e) {
      logger().error("Push after sale failed: {}", e.what());
    }
  }));
}

}  // namespace marovi
