/*
 * Runs a disposable PostgreSQL cluster and a LocalCloudServer on loopback for integration tests,
 * and gives tests an HTTP client and an owner-level SQL connection. The constructor builds the
 * cluster, then the owner connection, then the server. The destructor tears them down in the
 * reverse order. startServerWith is the only place a server is built, and configure and reset both
 * go through it. Every restart reuses the remembered port and the same token-signing secret, so
 * the URL and the secret stay the same for the life of the instance.
 */
#include "cloud/localcloud/testing/local_cloud.h"

#include <httplib.h>

#include "cloud/localcloud/crypto.h"
#include "cloud/localcloud/pg.h"
#include "cloud/localcloud/server.h"
#include "cloud/localcloud/testing/postgres_cluster.h"

namespace marovi::localcloud::testing {
namespace {

// Compares each of the five option fields. reset uses this to tell whether a test changed the
// options, so a field added to LocalCloudOptions but left out here would not be restored to its
// default by reset.
bool sameOptions(const LocalCloudOptions& a, const LocalCloudOptions& b) {
  return a.requireEmailConfirmation == b.requireEmailConfirmation && a.maxRows == b.maxRows &&
         a.accessTokenSeconds == b.accessTokenSeconds &&
         a.refreshReuseSeconds == b.refreshReuseSeconds &&
         a.paymentDelaySeconds == b.paymentDelaySeconds;
}

}  // namespace

// Members initialise in declaration order, so the owner connection opens only after the cluster
// has started. server_ starts empty and port_ starts at 0.
LocalCloud::LocalCloud(LocalCloudOptions options)
    : cluster_(std::make_unique<PostgresCluster>()),
      owner_(std::make_unique<PgConnection>(cluster_->conninfo())),
      jwtSecret_(randomToken(48)) {
  // port_ is still 0 on this first start. The port the server reports is then kept in port_ and
  // handed to every later restart, which is why url() does not change.
  startServerWith(options);
}

// The server goes first, since it was given the cluster's conninfo. The owner connection goes
// next, and the cluster goes last, which stops PostgreSQL and deletes its folder.
LocalCloud::~LocalCloud() {
  server_.reset();
  owner_.reset();
  cluster_.reset();
}

// A function-local static is built on the first call, thread-safely under C++11 rules, and
// destroyed at program exit. Every test in the executable therefore shares one cluster.
LocalCloud& LocalCloud::shared() {
  static LocalCloud instance;
  return instance;
}

std::string LocalCloud::url() const { return "http://127.0.0.1:" + std::to_string(port_); }
const std::string& LocalCloud::anonKey() const { return server_->anonKey(); }
const std::string& LocalCloud::serviceKey() const { return server_->serviceKey(); }

// Copies the test options and adds the fixed pieces: the cluster's conninfo, the shared secret,
// the remembered port, and the bootstrap file and migrations folder given as build-time macros.
void LocalCloud::startServerWith(const LocalCloudOptions& options) {
  ServerOptions serverOptions;
  serverOptions.port = port_;
  serverOptions.conninfo = cluster_->conninfo();
  serverOptions.jwtSecret = jwtSecret_;
  serverOptions.maxRows = options.maxRows;
  serverOptions.accessTokenSeconds = options.accessTokenSeconds;
  serverOptions.refreshReuseSeconds = options.refreshReuseSeconds;
  serverOptions.requireEmailConfirmation = options.requireEmailConfirmation;
  serverOptions.paymentDelaySeconds = options.paymentDelaySeconds;
  serverOptions.bootstrapFile = MAROVI_LOCALCLOUD_BOOTSTRAP;
  serverOptions.migrationsDir = MAROVI_CLOUD_MIGRATIONS;
  // The old server is destroyed before the new one is built, so its port is released before the
  // new server binds it.
  server_.reset();
  // The log callback discards every line.
  server_ = std::make_unique<LocalCloudServer>(serverOptions, [](const std::string&) {});
  server_->start();
  port_ = server_->port();
  // options_ is recorded only after start returns, so a start that throws leaves the previous
  // options recorded.
  options_ = options;
}

void LocalCloud::configure(const LocalCloudOptions& options) { startServerWith(options); }

void LocalCloud::stopServer() { server_->stop(); }

void LocalCloud::startServer() { server_->start(); }

// Restarts only when the server is stopped or the options differ from the defaults. Afterwards it
// empties every base table of the public schema, plus the auth tables, in one TRUNCATE. RESTART
// IDENTITY resets sequences, and CASCADE also empties tables that refer to these through foreign
// keys.
void LocalCloud::reset() {
  if (!server_->running() || !sameOptions(options_, LocalCloudOptions{})) {
    startServerWith(LocalCloudOptions{});
  }
  auto tables = owner_->exec(
      "SELECT string_agg(format('public.%I', table_name), ', ') FROM information_schema.tables "
      "WHERE table_schema = 'public' AND table_type = 'BASE TABLE'");
  owner_->exec("TRUNCATE " + tables.text(0, 0) + ", auth.users, auth.sessions, " +
               "auth.refresh_tokens RESTART IDENTITY CASCADE");
}

nlohmann::json LocalCloud::signUp(const std::string& email, const std::string& password,
                                  const nlohmann::json& metadata) {
  nlohmann::json body = {{"email", email}, {"password", password}, {"data", metadata}};
  auto answer = request("POST", "/auth/v1/signup", body.dump());
  // Status 0 means request got no answer at all, for example when stopServer was called.
  if (answer.status == 0) throw marovi::Error("sign-up failed: no answer from the local cloud");
  if (answer.status != 200) throw marovi::Error("sign-up refused: " + answer.body, answer.status);
  return answer.json();
}

SupplierLogin LocalCloud::signUpSupplier(const std::string& email, const std::string& password,
                                         const std::string& name) {
  // The name travels as entity_name in the user metadata. The response holds a session only when
  // email confirmation is off, which is why access_token is checked.
  auto session = signUp(email, password, {{"entity_name", name}});
  if (!session.contains("access_token")) {
    throw marovi::Error("supplier sign-up answered no session: " + session.dump());
  }
  SupplierLogin login{session["access_token"], session["user"]["id"], ""};
  nlohmann::json account = {
      {"auth_user_id", login.userId}, {"name", name}, {"type", "supplier"}, {"email", email}};
  // The insert is sent with the service key as bearer. "Prefer: return=representation" makes a
  // successful insert answer 201 with the new rows as an array, and select=id narrows each row to
  // its id.
  auto answer = request("POST", "/rest/v1/accounts?select=id", account.dump(), serviceKey(),
                        {{"Prefer", "return=representation"}});
  if (answer.status != 201) {
    throw marovi::Error("supplier account refused: " + answer.body, answer.status);
  }
  login.accountId = answer.json()[0]["id"];
  return login;
}

// Looks the name up in the multimap as an exact, case-sensitive key. When the name appears more
// than once, one of its values is returned.
std::string HttpAnswer::header(const std::string& name) const {
  auto found = headers.find(name);
  return found == headers.end() ? "" : found->second;
}

HttpAnswer LocalCloud::request(const std::string& method, const std::string& path,
                               const std::string& body, const std::string& bearer,
                               const std::multimap<std::string, std::string>& headers) {
  // A new client for each call, so a stopped server shows up as a failed result rather than a
  // stale connection.
  httplib::Client client("127.0.0.1", port_);
  httplib::Headers sent(headers.begin(), headers.end());
  // A test can pass its own apikey, for example the service key or a wrong key; only when none is
  // given is the anon key added.
  if (sent.find("apikey") == sent.end()) sent.emplace("apikey", anonKey());
  if (!bearer.empty()) sent.emplace("Authorization", "Bearer " + bearer);
  // Starts as a failed result. Only the four listed methods assign it, and any other method throws
  // before the result is read.
  httplib::Result result(nullptr, httplib::Error::Unknown);
  if (method == "GET") {
    result = client.Get(path.c_str(), sent);
  } else if (method == "POST") {
    result = client.Post(path.c_str(), sent, body, "application/json");
  } else if (method == "PATCH") {
    result = client.Patch(path.c_str(), sent, body, "application/json");
  } else if (method == "DELETE") {
    result = client.Delete(path.c_str(), sent, body, "application/json");
  } else {
    throw marovi::Error("unsupported method " + method);
  }
  HttpAnswer answer;
  // A transport failure returns status 0 with an empty body and no headers.
  if (!result) return answer;
  answer.status = result->status;
  answer.body = result->body;
  answer.headers.insert(result->headers.begin(), result->headers.end());
  return answer;
}

// Copies the result into plain vectors: one SqlRow per row, with the columns in the query's order.
std::vector<SqlRow> LocalCloud::sql(const std::string& statement,
                                    const std::vector<std::optional<std::string>>& params) {
  auto result = owner_->exec(statement, params);
  std::vector<SqlRow> rows;
  for (int row = 0; row < result.rows(); ++row) {
    SqlRow values;
    for (int column = 0; column < result.columns(); ++column) {
      values.push_back(result.value(row, column));
    }
    rows.push_back(values);
  }
  return rows;
}

}  // namespace marovi::localcloud::testing
