// The local cloud server: brings the database up to date, then answers the auth routes under
// /auth/v1/, the REST routes under /rest/v1/ and the vendor portal under /api/marketplace/ on a
// loopback HTTP port, on a background thread; a second thread settles the sandbox's waiting
// payments. start() and stop() are called from one controlling thread; requests are served
// concurrently.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "cloud/localcloud/server_options.h"

namespace httplib {
class Server;
}

namespace marovi::localcloud {

class DbPool;
class SchemaCatalog;
class AuthService;
class RestService;
class PortalService;

class LocalCloudServer {
 public:
  using LogSink = std::function<void(const std::string&)>;

  // `log` receives one line per start and per failed request; it never receives a secret.
  LocalCloudServer(ServerOptions options, LogSink log);
  ~LocalCloudServer();

  // Applies the bootstrap and the migrations, reads the schema, binds the port and starts
  // serving. Throws marovi::Error (or DbError) when any of these fails.
  void start();
  // Stops serving and waits for the serving thread; does nothing when stopped.
  void stop();
  bool running() const;

  int port() const { return port_; }
  const std::string& anonKey() const { return anonKey_; }
  const std::string& serviceKey() const { return serviceKey_; }

 private:
  void installRoutes();
  void settlePaymentsUntilStopped();

  ServerOptions options_;
  LogSink log_;
  std::string anonKey_;
  std::string serviceKey_;
  int port_ = 0;
  std::unique_ptr<DbPool> pool_;
  std::unique_ptr<SchemaCatalog> catalog_;
  std::unique_ptr<AuthService> auth_;
  std::unique_ptr<RestService> rest_;
  std::unique_ptr<PortalService> portal_;
  std::unique_ptr<httplib::Server> http_;
  std::thread thread_;
  std::thread settler_;
  std::mutex settlerMutex_;  // guards stopping_
  std::condition_variable settlerWake_;
  bool stopping_ = false;
};

}  // namespace marovi::localcloud
