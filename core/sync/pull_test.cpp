/*
 * Tests pullAndMerge, reconcileOperators and pullOperators against a fake HTTP cloud and the
 * fixture's local database. SetUp installs a handler that reads rows_ and failing_ when each
 * request arrives, so a test fills them before it calls the pull. Each table's canned rows answer
 * only the first request for that table, and every later request gets an empty array, which ends
 * readAll's paging after one page. The tests then check the merged local rows through one or
 * queryDb.
 */
#include "core/app/operators.h"
#include "core/sync/pull.h"

#include <gtest/gtest.h>

#include <map>

#include "core/base/error.h"
#include "core/data/sync_queue.h"
#include "core/testing/fake_device_test.h"
#include "core/testing/fake_http.h"
#include "core/testing/temp_dir.h"

namespace marovi {
namespace {

using testing::FakeClock;
using testing::FakeHttp;
using testing::TempDir;

// A fake cloud that answers each table's rows to the first read of that table and nothing to
// the reads that page on after it. Tables listed in `failing_` answer an error.
class PullTest : public testing::FakeDeviceTest {
 protected:
  CloudSession cloud_{{"http://cloud.test", "anon-key"}, http_, clock_, kv_, settings_};
  std::map<std::string, Json> rows_;
  std::set<std::string> failing_;
  // The four main reads run on threads of their own, so concurrent handler calls can reach served_
  // together; this mutex guards it.
  std::mutex servedMutex_;
  std::set<std::string> served_;

  void SetUp() override {
    cloud_.markLinked();
    http_.handle([this](const HttpRequest& request) -> HttpResponse {
      // Takes the text after "/rest/v1/", which is 9 characters long, up to the query string:
      // ".../rest/v1/orders?select=..." yields "orders".
      auto path = request.url.substr(request.url.find("/rest/v1/") + 9);
      std::string table = path.substr(0, path.find('?'));
      // Checked before served_ is touched, so every request to a failing table fails, not only the
      // first. The failure test below expects this message as the error's text.
      if (failing_.count(table)) return {503, {}, R"({"message":"orders are down"})"};
      std::lock_guard lock(servedMutex_);
      // When insert reports that the table was already served, the answer is empty. In readAll
      // this ends the same-time inner loop, and then the next outer page, after one batch of rows.
      if (!served_.insert(table).second) return {200, {}, "[]"};
      return {200, {}, rows_.count(table) ? rows_[table].dump() : "[]"};
    });
  }

  // Returns an empty Row when the query matched nothing.
  Row one(const std::string& sql) {
    auto rows = db_.queryDb(sql);
    return rows.empty() ? Row() : rows.front();
  }
};

TEST_F(PullTest, MergesEachTableWithItsDefaultsAndCountsTheRows) {
  rows_["products"] = Json::array({{{"id", "p1"},
                                    {"generic_name", "Paracetamol"},
                                    {"brand_name", nullptr},
                                    {"requires_prescription", true},
                                    {"default_sale_price", 500},
                                    {"updated_at", "2025-03-01T10:00:00.250000+00:00"}}});
  rows_["batches"] = Json::array({{{"id", "b1"},
                                   {"branch_id", "br"},
                                   {"product_id", "p1"},
                                   {"updated_at", "2025-03-01T09:00:00+00:00"}}});
  rows_["operators"] = Json::array({{{"id", "o1"},
                                     {"branch_id", "br"},
                                     {"name", "Asha"},
                                     {"pin_hash", "h"},
                                     {"role", "admin"}}});
  rows_["orders"] = Json::array({{{"id", "r1"},
                                  {"order_reference", "PO-1"},
                                  {"accounts", nullptr},
                                  {"currency", nullptr},
                                  {"status", "pending"},
                                  {"updated_at", "2025-03-01T08:00:00+00:00"}}});
  rows_["order_line_items"] = Json::array({{{"id", "l1"},
                                            {"order_id", "r1"},
                                            {"product_name", "Amoxicillin"},
                                            {"quantity", 3},
                                            {"unit_price", 20}}});
  rows_["notifications"] = Json::array(
      {{{"id", "n1"}, {"kind", "order"}, {"title", "T"}, {"admin_only", true}, {"read", false}}});
  // A local p1 already exists, so the pull overwrites it by id rather than adding a second row.
  // low_stock_threshold is absent from the cloud row and should survive the overwrite.
  db_.writeDb(
      "INSERT INTO products (id, generic_name, low_stock_threshold) VALUES ('p1', 'old', 42)");

  // Products' newest time is 10:00:00.250. Less the 60000 ms margin, that gives the 09:59:00.250Z
  // mark checked below.
  PullResult result = pullAndMerge(cloud_, db_, settings_, "br", "acc");

  // One row each from products, batches, operators, orders and notifications makes 5.
  EXPECT_EQ(result.pulled, 5);  // order lines are not counted
  Row product = one("SELECT * FROM products");
  EXPECT_EQ(product["generic_name"], "Paracetamol");
  EXPECT_EQ(product["brand_name"], "");
  EXPECT_EQ(product["category"], "");
  EXPECT_EQ(product["requires_prescription"], 1);
  EXPECT_EQ(product["default_sale_price"], 500);
  EXPECT_EQ(product["low_stock_threshold"], 42);  // not a cloud column: kept
  Row batch = one("SELECT * FROM batches");
  EXPECT_EQ(batch["quantity"], 0);
  EXPECT_EQ(batch["sync_version"], 1);
  EXPECT_TRUE(batch["batch_number"].is_null());
  Row order = one("SELECT * FROM orders");
  // The cloud sent null for accounts and currency, and these are the values the test expects in
  // their place.
  EXPECT_EQ(order["supplier_name"], "Supplier");
  EXPECT_EQ(order["currency"], "TZS");
  EXPECT_EQ(one("SELECT quantity FROM order_line_items")["quantity"], 3);
  Row notification = one("SELECT * FROM notifications");
  EXPECT_EQ(notification["admin_only"], 1);
  EXPECT_EQ(notification["read"], 0);
  EXPECT_EQ(one("SELECT name FROM operators")["name"], "Asha");
  // Each table's newest cloud time read, less the margin for transactions still open at the read.
  EXPECT_EQ(result.nextWatermarks,
            (std::map<std::string, std::string>{{"products", "2025-03-01T09:59:00.250Z"},
                                                {"batches", "2025-03-01T08:59:00.000Z"},
                                                {"orders", "2025-03-01T07:59:00.000Z"}}));
}

// The products and operators reads succeed, yet nothing is merged: pullAndMerge waits for every
// read and rethrows before it runs any merge.
TEST_F(PullTest, AFailedOrdersReadFailsThePullWithNothingMerged) {
  rows_["products"] = Json::array({{{"id", "p1"}, {"generic_name", "A"}}});
  rows_["operators"] = Json::array({{{"id", "o1"}, {"branch_id", "br"}, {"name", "Asha"}}});
  failing_ = {"orders"};
  try {
    pullAndMerge(cloud_, db_, settings_, "br", "acc");
    FAIL() << "the pull should fail";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "orders are down");
  }
  EXPECT_TRUE(db_.queryDb("SELECT id FROM products").empty());
  EXPECT_TRUE(db_.queryDb("SELECT id FROM operators").empty());
}

// No table has rows, so nextWatermark finds no time for any table and returns none each time.
TEST_F(PullTest, NoRowsLeaveTheWatermarkWhereItWas) {
  EXPECT_TRUE(pullAndMerge(cloud_, db_, settings_, "br", "acc").nextWatermarks.empty());
}

// 'gone' is deleted, 'offline' is spared by its queued insert, and 'elsewhere' belongs to another
// branch. Once the queue is cleared, 'offline' goes too.
TEST_F(PullTest, OperatorsTheCloudNoLongerListsGoUnlessAChangeIsQueued) {
  db_.writeDb(
      "INSERT INTO operators (id, branch_id, name) VALUES ('gone', 'br', 'Old'), "
      "('offline', 'br', 'New'), ('elsewhere', 'other', 'Other')");
  enqueue(db_, clock_, "operators", "offline", "insert", {{"id", "offline"}});
  reconcileOperators(db_, "br", {{{"id", "o1"}, {"branch_id", "br"}, {"name", "Asha"}}});
  std::set<std::string> ids;
  for (const auto& row : db_.queryDb("SELECT id FROM operators")) ids.insert(row["id"]);
  EXPECT_EQ(ids, (std::set<std::string>{"o1", "offline", "elsewhere"}));

  db_.writeDb("DELETE FROM sync_queue");
  reconcileOperators(db_, "br", {{{"id", "o1"}, {"branch_id", "br"}, {"name", "Asha"}}});
  EXPECT_TRUE(db_.queryDb("SELECT id FROM operators WHERE id = 'offline'").empty());
}

// The queued update keeps the local pin over the cloud's "old". The queued delete keeps o2 from
// being written back, although the cloud still lists it.
TEST_F(PullTest, OperatorsWithAQueuedChangeAreNotOverwrittenByTheCloudsCopy) {
  db_.writeDb("INSERT INTO operators (id, branch_id, name, pin_hash) VALUES ('o1', 'br', 'Asha', "
              "'new-pin')");
  enqueue(db_, clock_, "operators", "o1", "update", {{"id", "o1"}, {"pin_hash", "new-pin"}});
  enqueue(db_, clock_, "operators", "o2", "delete", {{"id", "o2"}});  // deleted here, still in the cloud
  reconcileOperators(db_, "br",
                     {{{"id", "o1"}, {"branch_id", "br"}, {"name", "Asha"}, {"pin_hash", "old"}},
                      {{"id", "o2"}, {"branch_id", "br"}, {"name", "Juma"}, {"pin_hash", "x"}}});
  auto rows = db_.queryDb("SELECT id, pin_hash FROM operators ORDER BY id");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["pin_hash"], "new-pin");
}

TEST_F(PullTest, PullOperatorsNeedsALink) {
  // pullOperators checks the link before any read, so the error is kNotLinkedMessage.
  cloud_.markUnlinked();
  try {
    pullOperators(cloud_, db_, "br");
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), kNotLinkedMessage);
  }
}

}  // namespace
}  // namespace marovi
