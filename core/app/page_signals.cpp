/*
 * Collects listeners and passes page events to them. A network report becomes "online" only on a
 * change from offline to online.
 */
#include "core/app/page_signals.h"

#include "core/base/log.h"

namespace marovi {

void PageSignals::onTrigger(Listener listener) {
  std::lock_guard lock(mutex_);
  listeners_.push_back(std::move(listener));
}

void PageSignals::reportVisibility(bool visible) {
  if (visible) fire("visible");
}

void PageSignals::reportFocus() { fire("focus"); }

void PageSignals::reportNetwork(bool online) {
  bool cameBack;
  {
    std::lock_guard lock(mutex_);
    // Only a change fires: reporting true twice fires once, and a first true fires nothing because
    // online_ starts true.
    cameBack = online && !online_;
    online_ = online;
  }
  if (cameBack) fire("online");
}

bool PageSignals::isOnline() const {
  std::lock_guard lock(mutex_);
  return online_;
}

void PageSignals::fire(const std::string& what) {
  std::vector<Listener> listeners;
  {
    std::lock_guard lock(mutex_);
    // Listeners are copied and then called outside the lock; a listener that throws is logged, and
    // the rest still run.
    listeners = listeners_;
  }
  for (auto& listener : listeners) {
    try {
      listener(what);
    } catch (const std::exception& e) {
      logger().error("page signal '{}' listener failed: {}", what, e.what());
    }
  }
}

}  // namespace marovi
