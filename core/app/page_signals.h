// PageSignals — what the page reports about its surroundings: whether the device is online, and
// the moments the window becomes visible or gets the focus. Background work (the sync scheduler)
// subscribes to run at once on those moments. Thread-safe; listeners run on the reporting
// thread and must not throw.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace marovi {

class PageSignals {
 public:
  // What happened: "visible", "focus" or "online".
  using Listener = std::function<void(const std::string& what)>;

  void onTrigger(Listener listener);

  void reportVisibility(bool visible);
  void reportFocus();
  void reportNetwork(bool online);

  // The network state the page last reported; online until told otherwise.
  bool isOnline() const;

 private:
  void fire(const std::string& what);

  mutable std::mutex mutex_;  // guards listeners_, online_
  std::vector<Listener> listeners_;
  bool online_ = true;
};

}  // namespace marovi
