// Test fixture: a private PostgreSQL cluster with the cloud schema and a marovi-localcloud server
// on a free loopback port, for integration tests of anything that talks to the cloud.
//
// Starting the cluster takes seconds, so a test executable normally shares one instance through
// `LocalCloud::shared()` and calls `reset()` at the start of each test (truncates every table and
// every user; options back to the defaults). Used from the test's thread; the server answers
// requests on its own threads.
#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace marovi::localcloud {
class LocalCloudServer;
class PgConnection;
}  // namespace marovi::localcloud

namespace marovi::localcloud::testing {

class PostgresCluster;

struct LocalCloudOptions {
  bool requireEmailConfirmation = false;
  long maxRows = 1000;
  int64_t accessTokenSeconds = 3600;
  int64_t refreshReuseSeconds = 10;
  int64_t paymentDelaySeconds = 5;
};

using SqlRow = std::vector<std::optional<std::string>>;

struct HttpAnswer {
  int status = 0;  // 0 when nothing answered
  std::string body;
  std::multimap<std::string, std::string> headers;
  nlohmann::json json() const { return nlohmann::json::parse(body, nullptr, false); }
  std::string header(const std::string& name) const;
};

// A signed-in user whose account is of type "supplier".
struct SupplierLogin {
  std::string token;  // the user's access token
  std::string userId;
  std::string accountId;
};

class LocalCloud {
 public:
  // Starts a cluster and the server; throws marovi::Error when either fails to start.
  explicit LocalCloud(LocalCloudOptions options = {});
  ~LocalCloud();

  // The instance shared by the whole test executable, started on first use.
  static LocalCloud& shared();

  // Base URL such as "http://127.0.0.1:40123"; it stays the same across stopServer/startServer.
  std::string url() const;
  const std::string& anonKey() const;
  const std::string& serviceKey() const;
  // The secret that signs tokens, so a test can forge an expired or foreign token.
  const std::string& jwtSecret() const { return jwtSecret_; }

  // Empties every table and every user, and restarts the server with default options when they
  // were changed. Throws marovi::Error.
  void reset();
  // Restarts the server on the same port with these options.
  void configure(const LocalCloudOptions& options);
  // Stops answering (connections are refused), as if the network were gone; startServer resumes.
  void stopServer();
  void startServer();

  // Signs up through the auth API; answers the response body (a session, or only the user when
  // confirmation is required). Throws marovi::Error with the server's answer when refused.
  nlohmann::json signUp(const std::string& email, const std::string& password,
                        const nlohmann::json& metadata = nlohmann::json::object());
  // Signs up a user and creates its supplier account with the service key, as the vendor's
  // portal does: a signed-in user may create only a pharmacy account. Throws marovi::Error with
  // the server's answer when refused.
  SupplierLogin signUpSupplier(const std::string& email, const std::string& password,
                               const std::string& name);
  // Sends one request to the server. The anon key goes in `apikey` unless `headers` has one;
  // `bearer`, when given, becomes the Authorization header.
  HttpAnswer request(const std::string& method, const std::string& path,
                     const std::string& body = "", const std::string& bearer = "",
                     const std::multimap<std::string, std::string>& headers = {});
  // Runs SQL as the cluster owner (row-level security does not apply); answers the rows.
  // Throws DbError.
  std::vector<SqlRow> sql(const std::string& statement,
                          const std::vector<std::optional<std::string>>& params = {});
  // The cluster owner's connection behind sql(), for code that runs on the database directly.
  PgConnection& ownerConnection() { return *owner_; }

 private:
  void startServerWith(const LocalCloudOptions& options);

  std::unique_ptr<PostgresCluster> cluster_;
  std::unique_ptr<PgConnection> owner_;
  std::unique_ptr<LocalCloudServer> server_;
  std::string jwtSecret_;
  LocalCloudOptions options_;
  int port_ = 0;
};

}  // namespace marovi::localcloud::testing
