// Core — everything the host needs to run the application: the data folder, the local database,
// the key-value store, the event bus and the Api with every method registered. The host makes
// one Core at start-up and hands `api()` to its transports.
//
// Thread safety: after construction, api() and events() may be used from any thread.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "core/api/api.h"
#include "core/api/events.h"
#include "core/app/auth_store.h"
#include "core/app/operators.h"
#include "core/app/page_signals.h"
#include "core/data/kv_store.h"
#include "core/data/local_db.h"
#include "core/data/settings_store.h"
#include "core/supply/portal_client.h"
#include "core/sync/cloud_session.h"
#include "core/sync/sync_engine.h"

namespace marovi {

// What a Core talks to outside the process; tests pass fakes.
struct CoreOptions {
  HttpTransport* http = nullptr;  // none: a CurlTransport of the Core's own
  Clock* clock = nullptr;         // none: the system clock
  std::optional<CloudConfig> cloud;  // none: build settings and environment
};

class Core {
 public:
  // Creates the data folder (owner-only) and opens the stores. The database opens on first use
  // or through the "app.init" method; its failures are logged, never thrown.
  explicit Core(std::filesystem::path dataDir, CoreOptions options = {});
  ~Core();

  Api& api() { return api_; }
  EventBus& events() { return events_; }
  LocalDb& db() { return db_; }
  KvStore& kv() { return kv_; }
  SettingsStore& settings() { return settings_; }
  PageSignals& signals() { return signals_; }
  AuthStore& auth() { return auth_; }
  CloudSession& cloud() { return cloud_; }
  Clock& clock() { return clock_; }
  SyncEngine& sync() { return sync_; }
  const std::filesystem::path& dataDir() const { return dataDir_; }

  // Stops background work (timers, pollers) before the host exits. Safe to call twice.
  void shutdown();

 private:
  std::filesystem::path dataDir_;
  std::unique_ptr<HttpTransport> ownHttp_;
  HttpTransport& http_;
  Clock& clock_;
  LocalDb db_;
  KvStore kv_;
  SettingsStore settings_;
  CloudSession cloud_;
  PortalClient portal_;
  EventBus events_;
  PageSignals signals_;
  AuthStore auth_{kv_, [this](const std::string& id) { return fetchOperator(db_, id); },
                  [this](const Json& state) { events_.publish("session", state); }};
  Api api_{&auth_};
  SyncEngine sync_{db_, settings_, cloud_, signals_,
                   [this](const SyncStatus& status) { events_.publish("syncStatus", status.toJson()); },
                   clock_};
  bool shutDown_ = false;
};

}  // namespace marovi
