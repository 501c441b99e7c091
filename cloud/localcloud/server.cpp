/*
 * Runs the local cloud over httplib. On its first run, start() applies the bootstrap and the
 * migrations over one connection, loads the schema catalogue, and builds the pool and the auth,
 * REST and portal services. Every start() then binds a new httplib server, serves it on a
 * background thread, and runs a second thread that settles due payments every half second.
 * installRoutes() wires three route families: auth routes, REST routes and portal routes. stop()
 * ends the settler before the HTTP loop and discards only the httplib server, so a later start()
 * reuses the services and the same port.
 */
#include "cloud/localcloud/server.h"

#include <httplib.h>

#include <chrono>

#include "cloud/localcloud/auth_service.h"
#include "cloud/localcloud/db_pool.h"
#include "cloud/localcloud/json_text.h"
#include "cloud/localcloud/jwt.h"
#include "cloud/localcloud/migrations.h"
#include "cloud/localcloud/portal_service.h"
#include "cloud/localcloud/request_auth.h"
#include "cloud/localcloud/rest_service.h"
#include "cloud/localcloud/schema_catalog.h"

namespace marovi::localcloud {
namespace {

constexpr const char* kJson = "application/json";

void answerJson(httplib::Response& res, int status, const nlohmann::json& body) {
  res.status = status;
  res.set_content(jsonText(body), kJson);
}

// Parsing cannot throw because of the `false` argument. A malformed body becomes a discarded
// value, and an array or a number is not an object either, so all of these become an empty object.
// The auth service then sees missing fields rather than a parse failure.
nlohmann::json requestBody(const httplib::Request& req) {
  auto parsed = nlohmann::json::parse(req.body, nullptr, false);
  return parsed.is_object() ? parsed : nlohmann::json::object();
}

}  // namespace

// Both keys are minted in the initialiser list, before the length check. A 31-character secret
// still reaches mintApiKey, and the throw from the body then leaves no object behind.
LocalCloudServer::LocalCloudServer(ServerOptions options, LogSink log)
    : options_(std::move(options)),
      log_(std::move(log)),
      anonKey_(mintApiKey("anon", options_.jwtSecret)),
      serviceKey_(mintApiKey("service_role", options_.jwtSecret)) {
  if (options_.jwtSecret.size() < 32) {
    throw marovi::Error("the JWT secret must be at least 32 characters long");
  }
}

// Joins both threads before the members are destroyed; destroying a joinable std::thread would
// call std::terminate.
LocalCloudServer::~LocalCloudServer() { stop(); }

// False before the first start and after stop(), since stop() resets http_.
bool LocalCloudServer::running() const { return http_ && http_->is_running(); }

void LocalCloudServer::start() {
  if (http_) return;
  // Migrations, catalogue and services are built only once. After stop() they survive, so a
  // restart skips the migrations and keeps the same pool.
  if (!catalog_) {
    PgConnection connection(options_.conninfo);
    for (const auto& name :
         applyMigrations(connection, options_.bootstrapFile, options_.migrationsDir)) {
      log_("applied " + name);
    }
    // Loaded after the migrations ran, so the catalogue includes tables they created.
    catalog_ = std::make_unique<SchemaCatalog>(SchemaCatalog::load(connection));
    pool_ = std::make_unique<DbPool>(options_.conninfo, options_.poolSize);
    auth_ = std::make_unique<AuthService>(*pool_, options_);
    rest_ = std::make_unique<RestService>(*pool_, *catalog_, options_.maxRows);
    portal_ = std::make_unique<PortalService>(*pool_, options_.jwtSecret,
                                              options_.paymentDelaySeconds);
  }
  // Each start gets a fresh server, because stop() discards the previous one.
  http_ = std::make_unique<httplib::Server>();
  installRoutes();
  // With port 0, bind_to_any_port returns the chosen port. Otherwise bind_to_port only reports
  // success, and a failure is turned into -1.
  if (options_.port == 0) {
    port_ = http_->bind_to_any_port(options_.host);
  } else {
    port_ = http_->bind_to_port(options_.host, options_.port) ? options_.port : -1;
  }
  // Resetting http_ leaves running() false and lets a later start() try again.
  if (port_ <= 0) {
    http_.reset();
    throw marovi::Error("cannot listen on " + options_.host + ":" + std::to_string(options_.port));
  }
  // Later starts reuse the port, so clients see the same address after a simulated outage.
  options_.port = port_;
  thread_ = std::thread([this] { http_->listen_after_bind(); });
  // The socket is bound already; wait only until the loop accepts, so stop() finds it running.
  while (!http_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  {
    // A previous stop() left this true. Without the reset, the new settler would exit on its first
    // wait.
    std::lock_guard lock(settlerMutex_);
    stopping_ = false;
  }
  settler_ = std::thread([this] { settlePaymentsUntilStopped(); });
  log_("marovi-localcloud listening on http://" + options_.host + ":" + std::to_string(port_));
}

// The flag is set under the mutex, so the settler's wait predicate cannot miss it between its
// check and its sleep. The settler is joined before the HTTP loop is stopped.
void LocalCloudServer::stop() {
  if (!http_) return;
  {
    std::lock_guard lock(settlerMutex_);
    stopping_ = true;
  }
  settlerWake_.notify_all();
  if (settler_.joinable()) settler_.join();
  // Makes listen_after_bind return, so the join below finishes.
  http_->stop();
  if (thread_.joinable()) thread_.join();
  http_.reset();
}

void LocalCloudServer::settlePaymentsUntilStopped() {
  std::unique_lock lock(settlerMutex_);
  // wait_for returns true as soon as stopping_ is set and false after a 500 ms timeout. So each
  // timeout runs one settle, and a stop ends the loop.
  while (!settlerWake_.wait_for(lock, std::chrono::milliseconds(500), [this] { return stopping_; })) {
    // Releasing the lock during the database call lets stop() set the flag without waiting for the
    // settle; stop() waits in join() instead.
    lock.unlock();
    try {
      portal_->settleDuePayments();
    } catch (const std::exception& error) {
      log_(std::string("settling payments failed: ") + error.what());
    }
    lock.lock();
  }
}

void LocalCloudServer::installRoutes() {
  ProjectKeys keys{options_.jwtSecret, anonKey_, serviceKey_};

  // Every auth route: the API key first, then the operation; errors in the service's form.
  auto authRoute = [this, keys](auto operation) {
    // The key is checked before the operation, so a request with a bad key never reaches
    // AuthService. Database errors report 503 when the connection was lost and 500 otherwise.
    return [this, keys, operation](const httplib::Request& req, httplib::Response& res) {
      try {
        requireApiKey(keys, req.get_header_value("apikey"));
        operation(req, res);
      } catch (const RequestAuthError& error) {
        answerJson(res, error.status(), error.body());
      } catch (const AuthError& error) {
        answerJson(res, error.status(), error.body());
      } catch (const DbError& error) {
        log_(std::string("auth request failed: ") + error.what());
        int status = error.connectionLost() ? 503 : 500;
        answerJson(res, status, AuthError(status, "unexpected_failure", error.what()).body());
      } catch (const std::exception& error) {
        log_(std::string("auth request failed: ") + error.what());
        answerJson(res, 500, AuthError(500, "unexpected_failure", error.what()).body());
      }
    };
  };

  http_->Post("/auth/v1/signup", authRoute([this](const auto& req, auto& res) {
                answerJson(res, 200, auth_->signUp(requestBody(req)));
              }));
  // The grant comes from the query string, not the body. For example,
  // grant_type=client_credentials throws a 400 with "unsupported_grant_type: client_credentials",
  // and authRoute formats it.
  http_->Post("/auth/v1/token", authRoute([this](const auto& req, auto& res) {
                std::string grant = req.get_param_value("grant_type");
                if (grant == "password") {
                  answerJson(res, 200, auth_->passwordGrant(requestBody(req)));
                } else if (grant == "refresh_token") {
                  answerJson(res, 200, auth_->refreshGrant(requestBody(req)));
                } else {
                  throw AuthError(400, "validation_failed", "unsupported_grant_type: " + grant,
                                  true);
                }
              }));
  http_->Get("/auth/v1/user", authRoute([this](const auto& req, auto& res) {
               answerJson(res, 200,
                          auth_->user(bearerToken(req.get_header_value("Authorization"))));
             }));
  http_->Post("/auth/v1/logout", authRoute([this](const auto& req, auto& res) {
                auth_->logout(bearerToken(req.get_header_value("Authorization")),
                              req.get_param_value("scope"));
                // Logout answers 204 with no body.
                res.status = 204;
              }));

  // Only caller resolution is guarded here. RestService reports its own failures through the
  // response status, and statuses of 500 or more are logged.
  auto restRoute = [this, keys](const httplib::Request& req, httplib::Response& res) {
    Caller caller;
    try {
      caller = resolveCaller(keys, req.get_header_value("apikey"),
                             req.get_header_value("Authorization"), unixSeconds());
    } catch (const RequestAuthError& error) {
      answerJson(res, error.status(), error.body());
      return;
    }
    // matches[1] is the table name captured by restPattern.
    RestRequest request{req.method,
                        req.matches[1],
                        {req.params.begin(), req.params.end()},
                        req.get_header_value("Range"),
                        req.get_header_value("Prefer"),
                        req.get_header_value("Accept"),
                        req.body};
    RestResponse response = rest_->handle(caller, request);
    if (response.status >= 500) log_("rest request failed: " + response.body);
    res.status = response.status;
    for (const auto& [name, value] : response.headers) res.set_header(name, value);
    // An empty body, as with 204, leaves the response without content.
    if (!response.body.empty()) res.set_content(response.body, kJson);
  };
  // Only letters, digits and underscores match. Any other table name never reaches RestService,
  // and PUT has no route.
  const char* restPattern = R"(/rest/v1/([A-Za-z0-9_]+))";
  http_->Get(restPattern, restRoute);
  http_->Post(restPattern, restRoute);
  http_->Patch(restPattern, restRoute);
  http_->Delete(restPattern, restRoute);

  // No API key is checked here. The Authorization header is handed to PortalService as it is.
  auto portalRoute = [this](const httplib::Request& req, httplib::Response& res) {
    PortalRequest request{req.method, req.matches[1], req.get_header_value("Authorization"),
                          {req.params.begin(), req.params.end()}, req.body};
    PortalResponse response = portal_->handle(request);
    if (response.status >= 500) log_("portal request failed: " + response.body.dump());
    answerJson(res, response.status, response.body);
  };
  // Captures the portal action, which may contain lowercase letters and hyphens only.
  const char* portalPattern = R"(/api/marketplace/([a-z-]+))";
  http_->Get(portalPattern, portalRoute);
  http_->Post(portalPattern, portalRoute);
  http_->Patch(portalPattern, portalRoute);
}

}  // namespace marovi::localcloud
