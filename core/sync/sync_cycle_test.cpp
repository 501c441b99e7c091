/*
 * Tests SyncCycle against a fake cloud kept in memory. answer() gives fresh tokens on a refresh
 * grant and accepts every non-GET with 201 without storing it. It serves GET reads from tables_,
 * filtered by the URL's updated_at filter. The beforeRead_ and afterRead_ hooks let a test change
 * tables_ in the middle of a read, and put() upserts by id under the same mutex that reads take.
 * One test checks that a failed pull still pushes the queue and moves no watermark; the other
 * checks that a row changed while another table's read is held up reaches the next cycle.
 */
#include "core/sync/sync_cycle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

#include "core/data/sync_queue.h"
#include "core/testing/fake_device_test.h"

namespace marovi {
namespace {

// Builds a response with the given status, no headers and the JSON serialised as its body.
HttpResponse json(int status, const Json& body) { return {status, {}, body.dump()}; }

// The value of a query parameter's filter, such as "gt.2025-..." for "updated_at", or "".
std::string filterOf(const std::string& url, const std::string& column) {
  // Putting the separator in front keeps a column whose name merely ends in `column` from
  // matching; the "?" form covers a filter that is the URL's first parameter.
  auto at = url.find("&" + column + "=");
  if (at == std::string::npos) at = url.find("?" + column + "=");
  if (at == std::string::npos) return "";
  // Skips the separator, the column name and the "=" to land on the value's first character.
  at += column.size() + 2;
  // With no later "&", find returns npos and substr stops at the URL's end.
  std::string value = url.substr(at, url.find('&', at) - at);
  // Only "%3A" is decoded, so values compare with stored stamps: "&updated_at=gt.T09%3A00&limit=5"
  // yields "gt.T09:00".
  for (std::size_t colon; (colon = value.find("%3A")) != std::string::npos;) {
    value.replace(colon, 3, ":");
  }
  return value;
}

// A cycle against a fake cloud whose tables hold rows stamped with `updated_at` (all in one
// format, so texts compare as times) and whose reads honour the `updated_at` filters.
class SyncCycleTest : public testing::FakeDeviceTest {
 protected:
  CloudSession cloud_{{"http://cloud.test", "anon-key"}, http_, clock_, kv_, settings_};
  QueuePusher pusher_{db_, settings_, cloud_, clock_};
  PageSignals signals_;
  // Passes no status listener, in the slot SyncEngine fills with onStatus.
  SyncCycle cycle_{db_, settings_, cloud_, pusher_, signals_, nullptr, clock_};

  std::mutex mutex_;  // guards tables_
  // Rows per table name, each with an "id" and an `updated_at` text; put() replaces or appends,
  // answer() reads.
  std::map<std::string, std::vector<Json>> tables_;
  // Run before a read's rows are taken and after they were, outside the mutex.
  std::function<void(const std::string&table, const std::string&url)> beforeRead_, afterRead_;

  void SetUp() override {
    // A cycle needs a branch and an account, as the integration tests' "no linked branch" and "no
    // account" results show; the stored session gives CloudSession tokens to start from.
    settings_.setSetting("branch_id", "br");
    settings_.setSetting("account_id", "acc");
    kv_.set(kCloudSessionKey, Json({{"access_token", "a0"}, {"refresh_token", "r0"}}).dump());
    http_.handle([this](const HttpRequest& request) { return answer(request); });
  }

  HttpResponse answer(const HttpRequest& request) {
    if (request.url.find("grant_type=refresh_token") != std::string::npos) {
      // A refresh answers with new tokens that expire one hour past the fake clock, counted in
      // seconds.
      return json(200, {{"access_token", "a1"},
                        {"refresh_token", "r1"},
                        {"expires_at", clock_.nowMs() / 1000 + 3600}});
    }
    // Pushes succeed but leave tables_ untouched, so reads return only rows the test put.
    if (request.method != "GET") return {201, {}, ""};
    // 9 is the length of "/rest/v1/"; the table name is what follows it, up to the query string.
    auto path = request.url.substr(request.url.find("/rest/v1/") + 9);
    std::string table = path.substr(0, path.find('?'));
    if (beforeRead_) beforeRead_(table, request.url);
    std::string since = filterOf(request.url, "updated_at");
    Json rows = Json::array();
    if (since.rfind("eq.", 0) == 0) return json(200, rows);  // no two rows share a time here
    {
      std::lock_guard lock(mutex_);
      for (const Json& row : tables_[table]) {
        // substr(3) drops the "gt." prefix, and an absent filter returns every row; comparing
        // texts is enough because every stamp has one format.
        if (since.empty() || row["updated_at"].get<std::string>() > since.substr(3)) {
          rows.push_back(row);
        }
      }
    }
    // Called outside the mutex so the hook may call put() without deadlocking.
    if (afterRead_) afterRead_(table, request.url);
    return json(200, rows);
  }

  void put(const std::string& table, Json row) {
    // Locks because hooks call put() on the cycle's reading threads while other reads may be
    // scanning tables_.
    std::lock_guard lock(mutex_);
    for (Json& stored : tables_[table]) {
      if (stored["id"] == row["id"]) {
        stored = std::move(row);
        return;
      }
    }
    tables_[table].push_back(std::move(row));
  }
};

TEST_F(SyncCycleTest, AFailedPullFailsTheCycleButStillDeliversTheQueue) {
  std::vector<std::string> posted;
  // Fails only the products read with a 500 and records every REST POST; everything else goes to
  // answer().
  http_.handle([&](const HttpRequest& request) {
    if (request.method == "GET" && request.url.find("/rest/v1/products") != std::string::npos) {
      return json(500, {{"message", "products are unavailable"}});
    }
    if (request.method == "POST" && request.url.find("/rest/v1/") != std::string::npos) {
      posted.push_back(request.url);
    }
    return answer(request);
  });
  enqueue(db_, clock_, "sales", "s1", "insert", {{"id", "s1"}, {"branch_id", "br"}, {"total", 500}});

  CycleResult result = cycle_.runSyncCycle();

  // The cycle reports the pull's failure with the server's message, yet the sale was posted and
  // its queue entry removed.
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message, "products are unavailable");
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_NE(posted[0].find("/rest/v1/sales"), std::string::npos);
  EXPECT_TRUE(db_.queryDb("SELECT id FROM sync_queue").empty());
  // A failed pull moves no watermark.
  EXPECT_EQ(settings_.pullWatermark("br", "products"), "1970-01-01T00:00:00Z");
}

// The first products request waits until orders have been read past the order's stamp, then
// changes the order (09:30) and the product (10:00). The products read therefore returns the
// product at 10:00, while the orders read has already ended. For the second cycle to get
// "shipped", it must ask for orders after 09:00 and not after the later stamp seen in products.
TEST_F(SyncCycleTest, AnOrderChangedWhileASlowProductsReadRunsIsFetchedByTheNextCycle) {
  put("products",
      {{"id", "p1"}, {"generic_name", "Zinc"}, {"updated_at", "2025-03-01T08:00:00.000Z"}});
  put("orders", {{"id", "o1"},
                 {"order_reference", "PO-1"},
                 {"status", "pending"},
                 {"updated_at", "2025-03-01T09:00:00.000Z"}});
  // The products read is slow: it answers only once the orders read has ended, and in the
  // meantime the order changes and then a product does.
  std::mutex waitMutex;
  std::condition_variable ordersEnded;
  bool ordersDone = false, slowed = false;
  afterRead_ = [&](const std::string& table, const std::string& url) {
    // This filter asks for orders after the order's own stamp, the orders read's final, empty
    // page.
    if (table == "orders" && filterOf(url, "updated_at") == "gt.2025-03-01T09:00:00.000Z") {
      std::lock_guard lock(waitMutex);
      ordersDone = true;  // the last page of the orders read has been answered
      ordersEnded.notify_all();
    }
  };
  beforeRead_ = [&](const std::string& table, const std::string&) {
    if (table != "products" || slowed) return;
    // Only the first products request is held; any later page passes straight through.
    slowed = true;
    std::unique_lock lock(waitMutex);
    // The wait can end only if the cycle reads orders while this products request is blocked; the
    // ten-second bound turns a hang into a failure.
    ASSERT_TRUE(ordersEnded.wait_for(lock, std::chrono::seconds(10), [&] { return ordersDone; }));
    put("orders", {{"id", "o1"},
                   {"order_reference", "PO-1"},
                   {"status", "shipped"},
                   {"updated_at", "2025-03-01T09:30:00.000Z"}});
    put("products",
        {{"id", "p1"}, {"generic_name", "Zinc 20"}, {"updated_at", "2025-03-01T10:00:00.000Z"}});
  };

  CycleResult first = cycle_.runSyncCycle();
  ASSERT_TRUE(first.ok) << first.message.value_or("");
  ASSERT_TRUE(slowed);
  EXPECT_EQ(db_.queryDb("SELECT generic_name FROM products").front()["generic_name"], "Zinc 20");
  // The first cycle keeps the order as it was read before the change.
  EXPECT_EQ(db_.queryDb("SELECT status FROM orders").front()["status"], "pending");

  CycleResult second = cycle_.runSyncCycle();
  ASSERT_TRUE(second.ok) << second.message.value_or("");
  EXPECT_EQ(db_.queryDb("SELECT status FROM orders").front()["status"], "shipped");
}

}  // namespace
}  // namespace marovi
