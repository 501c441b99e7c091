// The REST routes against a real cluster with the project's migrations: row-level security,
// embedded resources, the row cap, upserts, injection attempts and token checks.
#include <gtest/gtest.h>

#include <thread>

#include "cloud/localcloud/jwt.h"
#include "cloud/localcloud/testing/local_cloud.h"

namespace marovi::localcloud {
namespace {

using testing::HttpAnswer;
using testing::LocalCloud;
using testing::LocalCloudOptions;
using testing::SupplierLogin;

// The default Prefer for post and patch. It has the service send back the written rows, so tests
// can read generated ids from the answer.
constexpr const char* kRepresentation = "return=representation";

// A signed-up pharmacy with its account and first branch, made through the REST routes as the
// app makes them.
struct Pharmacy {
  // The access token from sign-up. Every REST call the helper makes afterwards acts as this user.
  std::string token;
  std::string userId;
  std::string accountId;
  std::string branchId;
};

// All tests share one LocalCloud. SetUp resets it, so rows and options left by an earlier test do
// not leak in.
class RestTest : public ::testing::Test {
 protected:
  void SetUp() override { cloud().reset(); }
  static LocalCloud& cloud() { return LocalCloud::shared(); }

  static HttpAnswer get(const std::string& path, const std::string& token) {
    return cloud().request("GET", path, "", token);
  }
  static HttpAnswer post(const std::string& path, const nlohmann::json& body,
                         const std::string& token, const std::string& prefer = kRepresentation) {
    return cloud().request("POST", path, body.dump(), token, {{"Prefer", prefer}});
  }
  static HttpAnswer patch(const std::string& path, const nlohmann::json& body,
                          const std::string& token) {
    return cloud().request("PATCH", path, body.dump(), token, {{"Prefer", kRepresentation}});
  }

  // Signs up a user, then creates its account and first branch with the user's own token, so
  // row-level security applies as it does for the app. The account must exist first because the
  // branch refers to its id.
  static Pharmacy pharmacy(const std::string& name) {
    auto session = cloud().signUp(name + "@example.com", "secret1", {{"entity_name", name}});
    Pharmacy result{session["access_token"], session["user"]["id"], "", ""};
    auto account = post("/rest/v1/accounts?select=id",
                        {{"auth_user_id", result.userId},
                         {"name", name},
                         {"type", "pharmacy"},
                         {"email", name + "@example.com"}},
                        result.token);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
    // returns a value. The answer is indexed even after a failed create.
    EXPECT_EQ(account.status, 201) << account.body;
    result.accountId = account.json()[0]["id"];
    auto branch =
        post("/rest/v1/branches?select=id,name,address,account_id",
             {{"account_id", result.accountId}, {"name", name}, {"is_active", true}}, result.token);
    EXPECT_EQ(branch.status, 201) << branch.body;
    result.branchId = branch.json()[0]["id"];
    return result;
  }

  // Runs SQL through cloud().sql instead of the REST routes and returns the first column of the
  // first row. at(0) throws when no row comes back, and the dereference expects a non-null value.
  static std::string seed(const std::string& statement,
                          const std::vector<std::optional<std::string>>& params = {}) {
    return *cloud().sql(statement, params).at(0).at(0);
  }
};

// Each pharmacy sees only its own rows. Reads of another pharmacy's rows answer empty arrays, not
// errors, because the filtering happens in row-level security.
TEST_F(RestTest, AUserReachesOnlyTheirOwnAccountBranchesAndRows) {
  Pharmacy a = pharmacy("alpha");
  Pharmacy b = pharmacy("beta");
  std::string product =
      seed("INSERT INTO products (generic_name) VALUES ('Amoxicillin') RETURNING id");
  auto batch =
      post("/rest/v1/batches",
           {{"branch_id", a.branchId}, {"product_id", product}, {"quantity", 10}}, a.token);
  ASSERT_EQ(batch.status, 201) << batch.body;
  std::string batchId = batch.json()[0]["id"];

  auto accounts = get("/rest/v1/accounts?select=id,name", b.token).json();
  ASSERT_EQ(accounts.size(), 1u);
  EXPECT_EQ(accounts[0]["id"], b.accountId);
  EXPECT_EQ(get("/rest/v1/branches?account_id=eq." + a.accountId, b.token).json().size(), 0u);
  EXPECT_EQ(get("/rest/v1/batches", b.token).json().size(), 0u);
  EXPECT_EQ(get("/rest/v1/batches", a.token).json().size(), 1u);

  // Writes into another pharmacy's rows are refused or find nothing.
  auto foreignBatch =
      post("/rest/v1/batches", {{"branch_id", a.branchId}, {"product_id", product}}, b.token);
  // An insert refused by row-level security surfaces as 42501. Because the caller is signed in,
  // statusForSqlState turns it into 403.
  EXPECT_EQ(foreignBatch.status, 403);
  EXPECT_EQ(foreignBatch.json()["code"], "42501");
  auto foreignLine = post("/rest/v1/sale_items",
                          {{"sale_id", product}, {"batch_id", batchId}, {"quantity", 1}}, b.token);
  EXPECT_EQ(foreignLine.status, 403);
  auto foreignAccount =
      post("/rest/v1/accounts", {{"auth_user_id", a.userId}, {"name", "x"}}, b.token);
  EXPECT_EQ(foreignAccount.status, 403);
  auto renamed = patch("/rest/v1/branches?id=eq." + a.branchId, {{"name", "taken"}}, b.token);
  // A PATCH on a row the caller cannot see matches nothing and answers an empty array rather than
  // an error.
  EXPECT_EQ(renamed.json().size(), 0u);
  auto deleted = cloud().request("DELETE", "/rest/v1/batches?id=eq." + batchId, "", b.token);
  // A DELETE of an invisible row likewise answers 204 while removing nothing. The direct read of
  // branch_id below shows the batch is still a's.
  EXPECT_EQ(deleted.status, 204);
  // An upsert onto another pharmacy's id must not take the row over.
  auto takeover = post("/rest/v1/batches?on_conflict=id",
                       {{"id", batchId}, {"branch_id", b.branchId}, {"product_id", product}},
                       b.token, "return=representation,resolution=merge-duplicates");
  // The merge-duplicates upsert collides on id with a's batch. It is refused with 403 instead of
  // rewriting branch_id to b's branch.
  EXPECT_EQ(takeover.status, 403);
  // Direct reads confirm that the refused and empty writes left a's branch name and batch owner
  // unchanged.
  EXPECT_EQ(seed("SELECT name FROM branches WHERE id = $1", {a.branchId}), "alpha");
  EXPECT_EQ(seed("SELECT branch_id::text FROM batches WHERE id = $1", {batchId}), a.branchId);

  // Without a signed-in user nothing is reachable.
  EXPECT_EQ(get("/rest/v1/branches", "").status, 401);
}

// b can neither see nor mark a's notification. a may set read, but a's change to title is refused
// with 403.
TEST_F(RestTest, NotificationsAreTheAccountsOwnAndOnlyReadCanChange) {
  Pharmacy a = pharmacy("alpha");
  Pharmacy b = pharmacy("beta");
  std::string note = seed(
      "INSERT INTO notifications (account_id, kind, title) VALUES ($1, 'order', 'Shipped') "
      "RETURNING id",
      {a.accountId});
  EXPECT_EQ(get("/rest/v1/notifications", b.token).json().size(), 0u);
  // The PATCH answers an empty array because the row is invisible to b, not because of an error.
  EXPECT_EQ(patch("/rest/v1/notifications?id=eq." + note, {{"read", true}}, b.token).json().size(),
            0u);
  auto marked = patch("/rest/v1/notifications?id=eq." + note, {{"read", true}}, a.token);
  ASSERT_EQ(marked.status, 200) << marked.body;
  EXPECT_EQ(marked.json()[0]["read"], true);
  EXPECT_EQ(patch("/rest/v1/notifications?id=eq." + note, {{"title", "Changed"}}, a.token).status,
            403);
}

// Embeds follow foreign keys. products(...) relies on a single key linking the two tables, while
// accounts!supplier_id gives the column hint that picks the supplier key. Each embed comes back as
// a nested object.
TEST_F(RestTest, CatalogueOffersEmbedTheirProductAndSupplier) {
  Pharmacy a = pharmacy("alpha");
  std::string supplier = seed(
      "INSERT INTO accounts (name, type, verified) VALUES ('Medisupply', 'supplier', true) "
      "RETURNING id");
  std::string product = seed(
      "INSERT INTO products (generic_name, category) VALUES ('Paracetamol', 'Analgesic') "
      "RETURNING id");
  // Two offers for the same product. status=eq.active in the query must drop the 900 one, leaving
  // one row.
  cloud().sql(
      "INSERT INTO supplier_catalog (supplier_id, product_id, price, status) VALUES "
      "($1, $2, 1500, 'active'), ($1, $2, 900, 'inactive')",
      {supplier, product});

  auto offers =
      get("/rest/v1/supplier_catalog?select=id,supplier_id,price,currency,min_order_qty,stock_qty,"
          "lead_time_days,pack_size,products(id,generic_name,brand_name,category),"
          "accounts!supplier_id(id,name,verified)&status=eq.active&order=updated_at.desc&limit=100",
          a.token);
  ASSERT_EQ(offers.status, 200) << offers.body;
  auto rows = offers.json();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["price"], 1500);
  // currency is never inserted, so "TZS" has to come from the column's default.
  EXPECT_EQ(rows[0]["currency"], "TZS");
  EXPECT_EQ(rows[0]["products"]["generic_name"], "Paracetamol");
  EXPECT_EQ(rows[0]["accounts"]["name"], "Medisupply");
  EXPECT_EQ(rows[0]["accounts"]["verified"], true);
  // A product seeded directly is readable through a pharmacy token.
  EXPECT_EQ(get("/rest/v1/products?select=generic_name", a.token).json().size(), 1u);
}

// A write that must leave the stored rows as they were: refused, or finding no row it may change.
struct RefusedWrite {
  std::string what;
  std::string token;
  std::string method;
  std::string path;
  nlohmann::json body;
  // The expected status is 403 for a refused write, or 200 for a PATCH or DELETE that finds no row
  // it may change.
  int status;
  std::string prefer = kRepresentation;
};

TEST_F(RestTest, ASignedInUserNeverMakesItselfASupplier) {
  Pharmacy a = pharmacy("alpha");
  auto fresh = cloud().signUp("fresh@example.com", "secret1");
  std::string freshToken = fresh["access_token"];
  std::string freshUser = fresh["user"]["id"];
  // Fingerprints every account's id, type and name. coalesce gives an empty string instead of null
  // when no rows match, so seed can dereference it.
  const std::string accountsState =
      "SELECT coalesce(string_agg(id || ':' || type || ':' || name, ',' ORDER BY id), '') "
      "FROM accounts";
  const std::vector<RefusedWrite> cases = {
      {"a new user's supplier account",
       freshToken,
       "POST",
       "/rest/v1/accounts",
       {{"auth_user_id", freshUser}, {"name", "Fresh"}, {"type", "supplier"}},
       403},
      {"a pharmacy's turn to supplier",
       a.token,
       "PATCH",
       "/rest/v1/accounts?id=eq." + a.accountId,
       {{"type", "supplier"}},
       403},
      {"a pharmacy's upsert to supplier",
       a.token,
       "POST",
       "/rest/v1/accounts?on_conflict=id",
       {{"id", a.accountId}, {"auth_user_id", a.userId}, {"name", "alpha"}, {"type", "supplier"}},
       403,
       "return=representation,resolution=merge-duplicates"},
  };
  const std::string before = seed(accountsState);
  // After each case the fingerprint must equal the one taken before. A write that answered the
  // right status but still changed a row fails here.
  for (const auto& c : cases) {
    auto answer = cloud().request(c.method, c.path, c.body.dump(), c.token, {{"Prefer", c.prefer}});
    EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body;
    EXPECT_EQ(seed(accountsState), before) << c.what;
  }

  // The same user may still create its pharmacy account, as a device does at sign-up.
  auto own =
      post("/rest/v1/accounts?select=id,type",
           {{"auth_user_id", freshUser}, {"name", "Fresh"}, {"type", "pharmacy"}}, freshToken);
  ASSERT_EQ(own.status, 201) << own.body;
  EXPECT_EQ(own.json()[0]["type"], "pharmacy");
}

TEST_F(RestTest, OnlySuppliersWriteOffersAndOnlyTheirOwn) {
  Pharmacy a = pharmacy("alpha");
  Pharmacy b = pharmacy("beta");
  auto first = cloud().signUpSupplier("first@example.com", "secret1", "First Supply");
  auto second = cloud().signUpSupplier("second@example.com", "secret1", "Second Supply");
  std::string product =
      seed("INSERT INTO products (generic_name) VALUES ('Paracetamol') RETURNING id");
  // Creates an offer with the supplier's own token and returns its id. The second supplier ends up
  // with one active and one inactive offer.
  auto offer = [&](const SupplierLogin& supplier, const std::string& status) {
    auto answer = post("/rest/v1/supplier_catalog?select=id",
                       {{"supplier_id", supplier.accountId},
                        {"product_id", product},
                        {"price", 1500},
                        {"status", status}},
                       supplier.token);
    EXPECT_EQ(answer.status, 201) << answer.body;
    return answer.json()[0]["id"].get<std::string>();
  };
  std::string firstOffer = offer(first, "active");
  std::string secondOffer = offer(second, "active");
  offer(second, "inactive");

  // A small offer body for the given supplier id, used by the refused inserts.
  auto offerOf = [&](const std::string& supplierId) {
    return nlohmann::json{{"supplier_id", supplierId}, {"product_id", product}, {"price", 10}};
  };
  const std::string secondsOffer = "/rest/v1/supplier_catalog?id=eq." + secondOffer;
  const std::vector<RefusedWrite> cases = {
      {"a pharmacy's offer as itself", a.token, "POST", "/rest/v1/supplier_catalog",
       offerOf(a.accountId), 403},
      {"a pharmacy's offer as a supplier", a.token, "POST", "/rest/v1/supplier_catalog",
       offerOf(second.accountId), 403},
      {"a pharmacy's price change", a.token, "PATCH", secondsOffer, {{"price", 1}}, 200},
      {"a pharmacy's delete", a.token, "DELETE", secondsOffer, nullptr, 200},
      {"an offer in another supplier's name", first.token, "POST", "/rest/v1/supplier_catalog",
       offerOf(second.accountId), 403},
      {"another supplier's price change", first.token, "PATCH", secondsOffer, {{"price", 1}}, 200},
      {"another supplier's delete", first.token, "DELETE", secondsOffer, nullptr, 200},
      {"an upsert onto another supplier's offer",
       first.token,
       "POST",
       "/rest/v1/supplier_catalog?on_conflict=id",
       {{"id", secondOffer},
        {"supplier_id", first.accountId},
        {"product_id", product},
        {"price", 1}},
       403,
       "return=representation,resolution=merge-duplicates"},
      {"an own offer handed to another supplier",
       first.token,
       "PATCH",
       "/rest/v1/supplier_catalog?id=eq." + firstOffer,
       {{"supplier_id", second.accountId}},
       403},
  };
  // No coalesce here, because offers already exist before the cases run, so string_agg is not
  // null.
  const std::string offersState =
      "SELECT string_agg(id || ':' || supplier_id || ':' || price || ':' || status, ',' "
      "ORDER BY id) FROM supplier_catalog";
  const std::string before = seed(offersState);
  for (const auto& c : cases) {
    // A null body, used by the DELETE cases, is sent as an empty string, since run parses no body
    // for DELETE.
    std::string body = c.body.is_null() ? "" : c.body.dump();
    auto answer = cloud().request(c.method, c.path, body, c.token, {{"Prefer", c.prefer}});
    EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body;
    // For the 200 cases, an empty array shows that the write matched nothing.
    if (c.status == 200) EXPECT_EQ(answer.json().size(), 0u) << c.what;
    EXPECT_EQ(seed(offersState), before) << c.what;
  }

  // The owning supplier can change its own offer's price, and return=representation shows the new
  // value.
  auto changed =
      patch("/rest/v1/supplier_catalog?id=eq." + firstOffer, {{"price", 1200}}, first.token);
  ASSERT_EQ(changed.status, 200) << changed.body;
  EXPECT_EQ(changed.json()[0]["price"], 1200);

  // Every pharmacy reads every supplier's active offers.
  for (const Pharmacy* buyer : {&a, &b}) {
    auto offers =
        get("/rest/v1/supplier_catalog?select=id,accounts!supplier_id(name)"
            "&status=eq.active&order=updated_at.desc",
            buyer->token);
    ASSERT_EQ(offers.status, 200) << offers.body;
    ASSERT_EQ(offers.json().size(), 2u);
    EXPECT_EQ(offers.json()[0]["accounts"]["name"], "First Supply");
    EXPECT_EQ(offers.json()[1]["accounts"]["name"], "Second Supply");
  }
}

TEST_F(RestTest, OrdersSelectWithSellerNameFiltersAndOrder) {
  Pharmacy a = pharmacy("alpha");
  Pharmacy b = pharmacy("beta");
  std::string seller =
      seed("INSERT INTO accounts (name, type) VALUES ('Medisupply', 'supplier') RETURNING id");
  for (const char* reference : {"PO-1", "PO-2", "PO-3"}) {
    cloud().sql(
        "INSERT INTO orders (order_reference, seller_id, buyer_branch_id) VALUES ($1, $2, $3)",
        {reference, seller, a.branchId});
  }
  cloud().sql(
      "INSERT INTO orders (order_reference, seller_id, buyer_branch_id) VALUES ('PO-B', $1, $2)",
      {seller, b.branchId});
  std::string first = seed("SELECT id FROM orders WHERE order_reference = 'PO-1'");
  cloud().sql(
      "INSERT INTO order_line_items (order_id, product_name, quantity, unit_price) "
      "VALUES ($1, 'Paracetamol', 3, 1500)",
      {first});

  // Filters on a's branch and an early timestamp, orders by reference descending and limits to 2.
  // Of PO-1 to PO-3 only PO-3 and PO-2 return, and PO-B is on b's branch.
  auto orders =
      get("/rest/v1/"
          "orders?select=id,order_reference,currency,status,updated_at,accounts!seller_id(name)"
          "&buyer_branch_id=eq." +
              a.branchId + "&updated_at=gt.1970-01-01T00:00:00Z&order=order_reference.desc&limit=2",
          a.token);
  ASSERT_EQ(orders.status, 200) << orders.body;
  auto rows = orders.json();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["order_reference"], "PO-3");
  EXPECT_EQ(rows[1]["order_reference"], "PO-2");
  EXPECT_EQ(rows[0]["accounts"]["name"], "Medisupply");

  // The in.(...) filter takes a parenthesised list, here with one order id.
  auto lines = get("/rest/v1/order_line_items?select=id,order_id,product_name,quantity,unit_price"
                   "&order_id=in.(" +
                       first + ")",
                   a.token)
                   .json();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["quantity"], 3);
  // b's token sees none of a's order lines and none of a's orders, even when filtering on a's
  // branch directly.
  EXPECT_EQ(get("/rest/v1/order_line_items", b.token).json().size(), 0u);
  EXPECT_EQ(get("/rest/v1/orders?buyer_branch_id=eq." + a.branchId, b.token).json().size(), 0u);
}

TEST_F(RestTest, RowCapLimitsEveryAnswerUnlessASmallerLimitIsAsked) {
  // maxRows 5 caps every GET. A smaller limit is honoured and a larger one is clamped to the cap.
  cloud().configure(LocalCloudOptions{.maxRows = 5});
  Pharmacy a = pharmacy("alpha");
  cloud().sql(
      "INSERT INTO products (generic_name) SELECT 'p' || lpad(n::text, 2, '0') "
      "FROM generate_series(1, 12) n");
  struct Case {
    std::string query;
    std::multimap<std::string, std::string> headers;
    size_t rows;
    std::string contentRange;
  };
  const std::vector<Case> cases = {
      {"", {}, 5, "0-4/*"},
      {"&limit=3", {}, 3, "0-2/*"},
      {"&limit=100", {}, 5, "0-4/*"},
      {"&offset=10", {}, 2, "10-11/*"},
      {"", {{"Prefer", "count=exact"}}, 5, "0-4/12"},
  };
  for (const auto& c : cases) {
    auto answer =
        cloud().request("GET", "/rest/v1/products?select=generic_name&order=generic_name" + c.query,
                        "", a.token, c.headers);
    ASSERT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(answer.json().size(), c.rows) << c.query;
    EXPECT_EQ(answer.header("Content-Range"), c.contentRange) << c.query;
  }
  // Offset 5 skips p01 to p05, so the page starts at p06.
  auto paged = get("/rest/v1/products?select=generic_name&order=generic_name&offset=5", a.token);
  EXPECT_EQ(paged.json()[0]["generic_name"], "p06");
}

TEST_F(RestTest, UpsertMergesOrIgnoresDuplicatesAndStampsServerTime) {
  Pharmacy a = pharmacy("alpha");
  std::string product =
      seed("INSERT INTO products (generic_name) VALUES ('Ibuprofen') RETURNING id");
  // A fixed id, so that every post below collides on the same primary key.
  std::string id = "6f1f8f0e-1c5e-4d3b-9a57-3f0e2b1c0a01";
  nlohmann::json row = {
      {"id", id},       {"branch_id", a.branchId}, {"product_id", product},
      {"quantity", 10}, {"sync_version", 1},       {"updated_at", "2000-01-01T00:00:00.000Z"}};
  const std::string upsert = "/rest/v1/batches?on_conflict=id";
  // Without return=representation the insert answers 201 with no body.
  ASSERT_EQ(post(upsert, row, a.token, "resolution=merge-duplicates").status, 201);
  // The row was sent with an old updated_at, yet the stored value is within the last minute, so
  // the server stamps its own time.
  EXPECT_EQ(seed("SELECT (updated_at > now() - interval '1 minute')::text FROM batches"), "true");

  row["quantity"] = 7;
  auto merged = post(upsert, row, a.token, "return=representation,resolution=merge-duplicates");
  ASSERT_EQ(merged.status, 201) << merged.body;
  EXPECT_EQ(merged.json()[0]["quantity"], 7);

  row["quantity"] = 1;
  // ignore-duplicates still answers 201 but keeps the earlier quantity 7.
  auto ignored = post(upsert, row, a.token, "return=representation,resolution=ignore-duplicates");
  EXPECT_EQ(ignored.status, 201);
  EXPECT_EQ(seed("SELECT quantity::text FROM batches"), "7");

  // A plain POST has no on_conflict, so the collision raises 23505, which maps to 409.
  auto duplicate = post("/rest/v1/batches", row, a.token);
  EXPECT_EQ(duplicate.status, 409);
  EXPECT_EQ(duplicate.json()["code"], "23505");

  // One bad row refuses the whole array.
  nlohmann::json good = {{"branch_id", a.branchId}, {"product_id", product}, {"quantity", 2}};
  nlohmann::json bad = {{"branch_id", a.branchId}, {"product_id", nullptr}};
  // The null product_id in the second row raises a class-23 error (400). Because both rows go in
  // one statement, the good row is not kept either, and the count stays 1.
  EXPECT_EQ(post("/rest/v1/batches", nlohmann::json::array({good, bad}), a.token).status, 400);
  EXPECT_EQ(seed("SELECT count(*)::text FROM batches"), "1");
}

TEST_F(RestTest, BranchClaimSucceedsForExactlyOneOfTwoDevices) {
  Pharmacy a = pharmacy("alpha");
  const std::string claim = "/rest/v1/branches?select=id,name,address,account_id&id=eq." +
                            a.branchId + "&pos_activated_at=is.null";
  nlohmann::json now = {{"pos_activated_at", "2025-01-01T10:00:00.000Z"}};
  size_t claims[2] = {0, 0};
  // Both threads PATCH the same branch filtered on pos_activated_at=is.null. Once one commits, the
  // other's filter no longer matches, so the returned row counts sum to 1.
  std::thread first([&] { claims[0] = patch(claim, now, a.token).json().size(); });
  std::thread second([&] { claims[1] = patch(claim, now, a.token).json().size(); });
  first.join();
  second.join();
  EXPECT_EQ(claims[0] + claims[1], 1u);

  // Released, the branch can be claimed again.
  patch("/rest/v1/branches?id=eq." + a.branchId, {{"pos_activated_at", nullptr}}, a.token);
  EXPECT_EQ(patch(claim, now, a.token).json().size(), 1u);
}

TEST_F(RestTest, InjectionInValuesAndNamesIsHarmless) {
  Pharmacy a = pharmacy("alpha");
  cloud().sql("INSERT INTO products (generic_name) VALUES ('Amoxicillin')");
  // The quote and semicolon arrive as an ordinary filter value, which matches no product name.
  auto value =
      get("/rest/v1/products?generic_name=eq.x'%3B%20DROP%20TABLE%20products%3B--", a.token);
  EXPECT_EQ(value.status, 200);
  EXPECT_EQ(value.json().size(), 0u);
  auto listed =
      get("/rest/v1/products?id=in.(%22a')%3B%20DELETE%20FROM%20products%3B--%22)", a.token);
  EXPECT_EQ(listed.status, 400);  // not a uuid: refused by the database as a value
  // Quotes or semicolons inside a selected column, a filter key or an order term are refused with
  // 400.
  for (const char* path : {"/rest/v1/products?select=id%22%3B%20DROP%20TABLE%20products%3B--",
                           "/rest/v1/products?generic_name%22%3DDROP=eq.1",
                           "/rest/v1/products?order=id%3B%20DROP%20TABLE%20products"}) {
    EXPECT_EQ(get(path, a.token).status, 400) << path;
  }
  auto bodyName = post("/rest/v1/products",
                       {{"generic_name\") VALUES ('x'); DROP TABLE products; --", "y"}}, a.token);
  // An unknown column name in the body answers PGRST204.
  EXPECT_EQ(bodyName.status, 400);
  EXPECT_EQ(bodyName.json()["code"], "PGRST204");
  // The single seeded row is still present and unchanged after every attempt.
  EXPECT_EQ(seed("SELECT generic_name FROM products"), "Amoxicillin");
}

TEST_F(RestTest, ExpiredOrForeignTokensAreRefused) {
  Pharmacy a = pharmacy("alpha");
  // An exp long in the past is refused as expired with PGRST303.
  nlohmann::json claims = {{"sub", a.userId}, {"role", "authenticated"}, {"exp", 1000}};
  auto expired = get("/rest/v1/branches", signJwt(claims, cloud().jwtSecret()));
  EXPECT_EQ(expired.status, 401);
  EXPECT_EQ(expired.json()["code"], "PGRST303");
  EXPECT_EQ(expired.json()["message"], "JWT expired");
  claims["exp"] = 4000000000;
  // A far-future exp signed with a different secret fails signature checking with PGRST301.
  auto foreign = get("/rest/v1/branches", signJwt(claims, "another-secret-of-sufficient-length!"));
  EXPECT_EQ(foreign.status, 401);
  EXPECT_EQ(foreign.json()["code"], "PGRST301");
}

TEST_F(RestTest, UnknownTablesColumnsAndBadFiltersAnswerPostgrestErrors) {
  Pharmacy a = pharmacy("alpha");
  struct Case {
    std::string path;
    int status;
    std::string code;
  };
  for (const auto& c :
       std::vector<Case>{{"/rest/v1/nothing", 404, "PGRST205"},
                         {"/rest/v1/products?select=nope", 400, "42703"},
                         {"/rest/v1/products?nope=eq.1", 400, "42703"},
                         {"/rest/v1/products?generic_name=between.1", 400, "PGRST100"},
                         {"/rest/v1/products?select=id,branches(id)", 400, "PGRST200"}}) {
    auto answer = get(c.path, a.token);
    EXPECT_EQ(answer.status, c.status) << c.path;
    EXPECT_EQ(answer.json()["code"], c.code) << answer.body;
    // Every error body has a hint key, because errorAnswer writes null when no hint is given.
    EXPECT_TRUE(answer.json().contains("hint")) << answer.body;
  }
}

TEST_F(RestTest, AStoppedServerIsUnreachableUntilStartedAgain) {
  Pharmacy a = pharmacy("alpha");
  cloud().stopServer();
  // With the server stopped, the test client reports status 0. After a restart, the same token
  // still reads the branch.
  EXPECT_EQ(get("/rest/v1/branches", a.token).status, 0);
  cloud().startServer();
  EXPECT_EQ(get("/rest/v1/branches", a.token).json().size(), 1u);
}

}  // namespace
}  // namespace marovi::localcloud
