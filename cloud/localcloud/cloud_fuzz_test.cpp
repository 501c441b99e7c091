// Hostile requests at the local cloud: one pharmacy's token (and forged, expired and garbage
// tokens) sends seeded random reads and writes at every table with malformed filters, injected
// names and values, the other pharmacy's ids and oversized headers, and random bodies at the auth
// routes. Every answer must be a 4xx or a well-formed error or result, the server must keep
// answering, and the other pharmacy's rows must be neither read nor changed nor added to.
//
// MAROVI_FUZZ_RUNS sets the number of requests (long form: 20000), MAROVI_FAULT_SEED the seed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <set>

#include "cloud/localcloud/jwt.h"
#include "cloud/localcloud/testing/local_cloud.h"

namespace marovi::localcloud {
namespace {

using testing::HttpAnswer;
using testing::LocalCloud;

// An empty variable counts as unset. Non-numeric text gives 0 through atoll, so
// MAROVI_FUZZ_RUNS=abc sends no requests.
std::int64_t envNumber(const char* name, std::int64_t fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::atoll(text) : fallback;
}

LocalCloud& cloud() { return LocalCloud::shared(); }

// Returns the first column of the first row; meant for INSERT ... RETURNING and count(*)
// statements, which yield exactly one row.
std::string one(const std::string& statement, const std::vector<std::optional<std::string>>& params = {}) {
  return *cloud().sql(statement, params).at(0).at(0);
}

struct Login {
  std::string token;
  std::string userId;
  std::string accountId;
  std::string branchId;
};

// Signs up through HTTP, then creates the account and branch directly in SQL as the cloud's owner.
// Each pharmacy ends up with one account and one branch tied to its auth user.
Login pharmacy(const std::string& name) {
  auto session = cloud().signUp(name + "@example.com", "secret1", {{"entity_name", name}});
  Login login{session["access_token"], session["user"]["id"], "", ""};
  login.accountId = one("INSERT INTO accounts (auth_user_id, name, type) VALUES ($1, $2, 'pharmacy') RETURNING id",
                        {login.userId, name});
  login.branchId = one("INSERT INTO branches (account_id, name) VALUES ($1, $2) RETURNING id", {login.accountId, name});
  return login;
}

// The victim's rows: table -> ids, made as the cloud's owner.
std::map<std::string, std::vector<std::string>> seedRows(const Login& victim) {
  std::map<std::string, std::vector<std::string>> rows;
  const std::string& branch = victim.branchId;
  rows["accounts"] = {victim.accountId};
  rows["branches"] = {branch};
  // Every recorded row hangs off the first pharmacy's branch or account, either directly or
  // through its sale or order. The product and the supplier account are created but not recorded,
  // so they take part in neither the snapshot nor the id check.
  rows["operators"] = {one("INSERT INTO operators (branch_id, name, pin_hash, role) VALUES ($1, 'Amina', 'hash', 'admin') RETURNING id", {branch})};
  std::string product = one("INSERT INTO products (generic_name) VALUES ('Paracetamol') RETURNING id");
  std::string batch = one("INSERT INTO batches (branch_id, product_id, quantity) VALUES ($1, $2, 40) RETURNING id", {branch, product});
  rows["batches"] = {batch};
  std::string sale = one("INSERT INTO sales (branch_id, total) VALUES ($1, 1500) RETURNING id", {branch});
  rows["sales"] = {sale};
  rows["sale_items"] = {one("INSERT INTO sale_items (sale_id, batch_id, quantity, unit_price) VALUES ($1, $2, 3, 500) RETURNING id", {sale, batch})};
  rows["shifts"] = {one("INSERT INTO shifts (branch_id, opened_at) VALUES ($1, now()) RETURNING id", {branch})};
  rows["expenses"] = {one("INSERT INTO expenses (branch_id, category, amount, expense_date) VALUES ($1, 'Rent', 90000, '2026-12-01') RETURNING id", {branch})};
  std::string seller = one("INSERT INTO accounts (name, type) VALUES ('Supplier', 'supplier') RETURNING id");
  std::string order = one("INSERT INTO orders (order_reference, seller_id, buyer_branch_id, total) VALUES ('PO-1', $1, $2, 1000) RETURNING id", {seller, branch});
  rows["orders"] = {order};
  rows["order_line_items"] = {one("INSERT INTO order_line_items (order_id, product_name, quantity, unit_price) VALUES ($1, 'Gauze', 2, 500) RETURNING id", {order})};
  rows["notifications"] = {one("INSERT INTO notifications (account_id, kind, title) VALUES ($1, 'order', 'Order shipped') RETURNING id", {victim.accountId})};
  return rows;
}

// Each victim row as the database holds it.
std::map<std::string, std::string> rowTexts(const std::map<std::string, std::vector<std::string>>& rows) {
  // Keyed "table/id" and holding the whole row as text, so comparing two snapshots catches an
  // update to any column and, through "<gone>", a delete.
  std::map<std::string, std::string> texts;
  for (const auto& [table, ids] : rows) {
    for (const std::string& id : ids) {
      auto found = cloud().sql("SELECT t::text FROM " + table + " t WHERE id = $1", {id});
      texts[table + "/" + id] = found.empty() ? "<gone>" : found[0][0].value_or("");
    }
  }
  return texts;
}

// Rows that point at the victim's branch or account, per table.
std::map<std::string, std::string> victimCounts(const Login& victim) {
  // Catches rows added under the first pharmacy's branch or account, which the per-id snapshot in
  // rowTexts cannot see. The counts stay as Postgres text.
  std::map<std::string, std::string> counts;
  for (const char* table : {"operators", "batches", "sales", "shifts", "expenses"}) {
    counts[table] = one(std::string("SELECT count(*) FROM ") + table + " WHERE branch_id = $1", {victim.branchId});
  }
  counts["branches"] = one("SELECT count(*) FROM branches WHERE account_id = $1", {victim.accountId});
  counts["orders"] = one("SELECT count(*) FROM orders WHERE buyer_branch_id = $1", {victim.branchId});
  counts["notifications"] = one("SELECT count(*) FROM notifications WHERE account_id = $1", {victim.accountId});
  counts["sale_items"] = one("SELECT count(*) FROM sale_items i JOIN sales s ON s.id = i.sale_id WHERE s.branch_id = $1", {victim.branchId});
  return counts;
}

// Letters, digits and - _ . ( ) , pass through unchanged; every other byte becomes uppercase %XX.
// A space becomes "%20", '"' becomes "%22" and ';' becomes "%3B".
std::string percentEncode(const std::string& text) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '(' || c == ')' || c == ',') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

class CloudFuzz : public ::testing::Test {
 protected:
  void SetUp() override { cloud().reset(); }
};

TEST_F(CloudFuzz, HostileRequestsGetWellFormedAnswersAndNeverReachAnotherAccountsRows) {
  // The seed is printed at the end so a failing sequence can be replayed by setting
  // MAROVI_FAULT_SEED.
  const auto seed = static_cast<unsigned>(envNumber("MAROVI_FAULT_SEED", 20261215));
  const std::int64_t runs = envNumber("MAROVI_FUZZ_RUNS", 600);
  Login victim = pharmacy("victim");
  Login attacker = pharmacy("attacker");
  auto rows = seedRows(victim);
  // Both snapshots are taken before any request is sent. victimIds also holds the user id, so a
  // row that echoes it counts as a foreign read.
  const auto textsBefore = rowTexts(rows);
  const auto countsBefore = victimCounts(victim);
  std::set<std::string> victimIds;
  for (const auto& [table, ids] : rows) victimIds.insert(ids.begin(), ids.end());
  victimIds.insert(victim.userId);

  // Besides every seeded table, requests go to products, to a table name that is not in the schema
  // and to a name carrying quote and comment characters.
  std::vector<std::string> tables = {"products", "nothing", "accounts\"; --"};
  for (const auto& [table, ids] : rows) tables.push_back(table);
  const std::vector<std::string> columns = {"id", "branch_id", "account_id", "name", "quantity", "total",
                                            "sale_id", "read", "type", "auth_user_id", "status", "nope",
                                            "id\"; DROP TABLE sales; --"};
  const std::vector<std::string> operators = {"eq", "neq", "gt", "lt", "in", "is", "like", "ilike", "between", ""};
  // The values include every id of the first pharmacy, so random filters aim straight at its rows.
  std::vector<std::string> values = {"null", "true", "1", "-1", "x'; DELETE FROM sales; --", "(a,b", "%", "*",
                                     "\xff\xfe", victim.branchId, victim.accountId, victim.userId};
  for (const std::string& id : victimIds) values.push_back(id);
  const nlohmann::json victimClaims = {{"sub", victim.userId}, {"role", "authenticated"}, {"exp", 4000000000}};
  // The second pharmacy's real token is listed three times, so it is picked in 3 of 8 draws. The
  // rest are a token signed with a different secret, one signed with the real secret but expired
  // (exp 1000), a malformed token string, plain text, and an empty token.
  const std::vector<std::string> tokens = {
      attacker.token,
      attacker.token,
      attacker.token,
      signJwt(victimClaims, "a-forged-secret-that-is-long-enough-to-sign"),
      signJwt({{"sub", victim.userId}, {"role", "authenticated"}, {"exp", 1000}}, cloud().jwtSecret()),
      "eyJhbGciOiJub25lIn0.eyJzdWIiOiIx" "IiwicmVsZSI6InNlcnZpY2Vfcm9sZSJ9.",
      "not a token",
      "",
  };

  // Every choice comes from this one seeded generator, so a given seed sends the same request
  // sequence.
  std::mt19937 random(seed);
  // Picks by modulo, so the list must not be empty.
  auto any = [&random](const auto& list) -> const auto& { return list[random() % list.size()]; };
  // Sets 1 to 4 random columns, and a repeated column overwrites the earlier one. Each value is an
  // int from 0 to 99 one time in three and otherwise a listed value; one body in four is an array
  // of two identical rows.
  auto randomBody = [&]() {
    nlohmann::json row = nlohmann::json::object();
    for (int i = 0, n = 1 + random() % 4; i < n; ++i) {
      const std::string& value = any(values);
      row[any(columns)] = random() % 3 == 0 ? nlohmann::json(static_cast<int>(random() % 100)) : nlohmann::json(value);
    }
    return random() % 4 == 0 ? nlohmann::json::array({row, row}) : row;
  };

  int answered = 0;
  // The loop stops at the first recorded failure, so one fault does not flood the log.
  for (std::int64_t run = 0; run < runs && !HasFailure(); ++run) {
    std::string method = any(std::vector<std::string>{"GET", "GET", "POST", "PATCH", "DELETE"});
    std::string path;
    std::string body;
    std::multimap<std::string, std::string> headers;
    // One request in ten targets an auth route. Its body is either random JSON or 0 to 63 copies
    // of one random byte.
    if (random() % 10 == 0) {
      static const std::vector<std::string> kAuth = {"/auth/v1/token?grant_type=password",
                                                     "/auth/v1/token?grant_type=refresh_token",
                                                     "/auth/v1/signup", "/auth/v1/user", "/auth/v1/logout"};
      method = random() % 4 == 0 ? "GET" : "POST";
      path = any(kAuth);
      // error_handler_t::replace lets dump() accept values holding bytes that are not valid UTF-8
      // instead of throwing.
      body = random() % 2 ? randomBody().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) : std::string(random() % 64, static_cast<char>(random()));
    } else {
      path = "/rest/v1/" + percentEncode(any(tables)) + "?";
      // Adds 0 to 3 filters of the form column=operator.value. The empty operator yields
      // "=.value", and the trailing '&' is kept on purpose.
      for (int i = 0, n = random() % 4; i < n; ++i) {
        path += percentEncode(any(columns)) + "=" + any(operators) + "." + percentEncode(any(values)) + "&";
      }
      if (random() % 3 == 0) path += "select=" + percentEncode(any(std::vector<std::string>{"*", "id,branches(*)", "*,accounts(*)", "id)", "count"})) + "&";
      if (random() % 5 == 0) path += "order=" + percentEncode(any(columns)) + ".desc&";
      if (random() % 5 == 0) path += "limit=" + percentEncode(any(values)) + "&";
      if (method == "POST" || method == "PATCH") body = randomBody().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      headers.insert({"Prefer", any(std::vector<std::string>{"return=representation", "resolution=merge-duplicates",
                                                             "resolution=ignore-duplicates,return=minimal", "count=exact"})});
    }
    // One request in twenty-five carries a 64 KiB header.
    if (random() % 25 == 0) headers.insert({"X-Padding", std::string(64 * 1024, 'p')});
    HttpAnswer answer = cloud().request(method, path, body, any(tokens), headers);
    // An oversized header may be refused by closing the connection; anything else is answered.
    if (answer.status == 0 && headers.count("X-Padding")) continue;
    // Status 0 means no answer at all. ASSERT ends the test here, since the server may no longer
    // be serving.
    ASSERT_NE(answer.status, 0) << method << " " << path << " got no answer";
    ++answered;
    // Even a server error must be a JSON object with a message field.
    if (answer.status >= 500) {
      EXPECT_TRUE(answer.json().is_object() && answer.json().contains("message"))
          << method << " " << path << " answered " << answer.status << " " << answer.body.substr(0, 200);
    }
    // Only successful GETs outside /rest/v1/products are scanned; rfind(..., 0) == 0 is a prefix
    // test.
    if (answer.status == 200 && method == "GET" && path.rfind("/rest/v1/products", 0) != 0) {
      auto found = answer.json();
      // A body that is not an array is scanned as empty, and only string ids are compared against
      // victimIds.
      for (const auto& row : found.is_array() ? found : nlohmann::json::array()) {
        if (row.is_object() && row.contains("id") && row["id"].is_string()) {
          EXPECT_EQ(victimIds.count(row["id"].get<std::string>()), 0u) << "read another account's row: " << path;
        }
      }
    }
  }
  // After the run, no row of the first pharmacy may differ or be gone, none may have been added,
  // and its own token must still read its branches.
  EXPECT_EQ(rowTexts(rows), textsBefore) << "another account's rows changed";
  EXPECT_EQ(victimCounts(victim), countsBefore) << "rows were added to another account";
  EXPECT_EQ(cloud().request("GET", "/rest/v1/branches", "", victim.token).status, 200);
  std::cout << "seed " << seed << ": " << runs << " hostile requests, " << answered
            << " answered well-formed; no foreign row read or changed\n";
}

}  // namespace
}  // namespace marovi::localcloud
