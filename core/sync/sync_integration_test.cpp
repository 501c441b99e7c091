// The sync engine and branch linking against the local cloud, driven through the Api as the
// screens drive it: real sign-up, real row-level security, a real dead server.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "cloud/localcloud/testing/local_cloud.h"
#include "core/data/row_upsert.h"
#include "core/api/core.h"
#include "core/base/error.h"
#include "core/base/ids.h"
#include "core/data/sync_queue.h"
#include "core/sync/pull.h"
#include "core/testing/cloud_device.h"
#include "core/testing/temp_dir.h"

namespace marovi {
namespace {

using localcloud::testing::LocalCloud;
using localcloud::testing::LocalCloudOptions;
using testing::TempDir;
using Device = testing::CloudDevice;

// The system clock shifted, as on a device whose clock is wrong (or to let tokens expire).
class ShiftedClock final : public Clock {
 public:
  // Only wall time (nowMs) is shifted; steadyMs stays the system's, so measured durations are
  // unaffected.
  explicit ShiftedClock(std::int64_t shiftMs) : shiftMs_(shiftMs) {}
  std::int64_t nowMs() const override { return systemClock().nowMs() + shiftMs_; }
  std::int64_t steadyMs() const override { return systemClock().steadyMs(); }
  void shift(std::int64_t ms) { shiftMs_ = ms; }

 private:
  // Atomic because shift() may run while sync threads read nowMs.
  std::atomic<std::int64_t> shiftMs_;
};

LocalCloud& cloud() { return LocalCloud::shared(); }

std::string cloudValue(const std::string& sql) {
  auto rows = cloud().sql(sql);
  return rows.empty() || !rows[0][0] ? "<none>" : *rows[0][0];
}

class SyncIntegration : public ::testing::Test {
 protected:
  // Each test starts from an emptied shared cloud.
  void SetUp() override { cloud().reset(); }
};

// A product and two batches made on the device, then a sale of both, queued as the sale does.
void sellTwoBatches(Device& device, const std::string& branchId) {
  LocalDb& db = device.core->db();
  // The product is only queued; it is never written to the local products table.
  Json product = {{"id", newId()}, {"generic_name", "Paracetamol"}, {"brand_name", "Panadol"}};
  enqueue(db, device.core->clock(), "products", product["id"], "insert", product);
  std::string saleId = newId();
  // The sale row is written locally now but queued last, after the lines that refer to it.
  db.writeDb("INSERT INTO sales (id, branch_id, total) VALUES (?, ?, 1500)", {saleId, branchId});
  std::vector<Json> batches;
  for (int i = 0; i < 2; ++i) {
    Json batch = {{"id", newId()},
                  {"branch_id", branchId},
                  {"product_id", product["id"]},
                  {"batch_number", "L" + std::to_string(i)},
                  {"quantity", 10},
                  {"cost_price", 100},
                  {"sale_price", 150},
                  {"sync_version", 1}};
    enqueue(db, device.core->clock(), "batches", batch["id"], "insert", batch);
    batches.push_back(batch);
  }
  // Each batch is queued twice, an insert at quantity 10 and then an upsert at 5 with sync_version
  // 2; the caller expects each pair to count as one push and to land at the later values.
  for (auto& batch : batches) {
    batch["quantity"] = 5;
    batch["sync_version"] = 2;
    enqueue(db, device.core->clock(), "batches", batch["id"], "upsert", batch);
    std::string itemId = newId();
    enqueue(db, device.core->clock(), "sale_items", itemId, "insert",
            {{"id", itemId},
             {"sale_id", saleId},
             {"batch_id", batch["id"]},
             {"quantity", 5},
             {"unit_price", 150}});
  }
  // The queued payload carries payment_method, which the local insert leaves out.
  enqueue(db, device.core->clock(), "sales", saleId, "insert",
          {{"id", saleId}, {"branch_id", branchId}, {"total", 1500}, {"payment_method", "cash"}});
}

TEST_F(SyncIntegration, RegisteredDeviceDeliversASaleWithItsLinesAndLoweredStock) {
  Device device;
  // Registration links the device to the new branch, names the account, stamps the branch as
  // activated in the cloud and creates one admin operator from the owner's name.
  Json registered = device.registerPharmacy("owner@afya.tz");
  ASSERT_TRUE(registered["success"]) << registered.dump();
  std::string branchId = registered["branchId"];
  EXPECT_EQ(registered["branchName"], "Afya Pharmacy");
  EXPECT_EQ(device.setting("branch_id"), branchId);
  EXPECT_EQ(device.setting("account_name"), "Afya Pharmacy");
  EXPECT_EQ(device.setting("centre_address"), "");
  EXPECT_NE(cloudValue("select pos_activated_at from branches where id = '" + branchId + "'"),
            "<none>");
  EXPECT_EQ(
      device.count("SELECT COUNT(*) FROM operators WHERE role = 'admin' AND name = 'Asha Mushi'"),
      1);

  device.sync();  // after sign-up's own background cycle, so this one sees the whole sale
  sellTwoBatches(device, branchId);
  Json result = device.sync();
  ASSERT_TRUE(result["ok"]) << result.dump();
  EXPECT_EQ(result["pushed"], 6);  // product, 2 batches (folded), 2 lines, the sale
  EXPECT_EQ(cloudValue("select count(*) from sales"), "1");
  EXPECT_EQ(cloudValue("select count(*) from sale_items"), "2");
  // Both batches end at quantity 5 and version 2, so the upsert took effect after the insert.
  EXPECT_EQ(
      cloudValue("select string_agg(quantity::text || '/' || sync_version, ',') from batches"),
      "5/2,5/2");
  EXPECT_EQ(device.count("SELECT COUNT(*) FROM sync_queue"), 0);
  // count() returns the query's first value, here the synced flag of the only sale.
  EXPECT_EQ(device.count("SELECT synced FROM sales"), 1);
  Json status = device.call("sync.current");
  EXPECT_EQ(status["pending"], 0);
  // The current status and the sync status report the same time for the last sync.
  EXPECT_EQ(status["lastSyncAt"], device.call("sync.status")["lastSyncedAt"]);
}

TEST_F(SyncIntegration, ALineRefusedBeforeItsBatchArrivesInALaterPush) {
  Device device;
  std::string branchId = device.registerPharmacy("owner@afya.tz")["branchId"];
  device.sync();
  LocalDb& db = device.core->db();
  std::string productId = newId(), batchId = newId(), lineId = newId();
  // The line's group opens first, so it goes before its batch exists in the cloud.
  enqueue(db, device.core->clock(), "sale_items", lineId, "insert",
          {{"id", lineId}, {"sale_id", newId()}, {"batch_id", batchId}, {"quantity", 1}});
  enqueue(db, device.core->clock(), "products", productId, "insert", {{"id", productId}, {"generic_name", "Zinc"}});
  enqueue(db, device.core->clock(), "batches", batchId, "insert",
          {{"id", batchId}, {"branch_id", branchId}, {"product_id", productId}, {"quantity", 3}});

  // The first push stores the product and the batch but the line is refused because its batch was
  // not yet in the cloud; it stays queued and goes up in the second push.
  PushResult first = device.core->sync().pusher().pushQueue();
  EXPECT_EQ(first.uploaded, 2);
  EXPECT_EQ(first.failed, 1);
  EXPECT_EQ(cloudValue("select count(*) from sale_items"), "0");
  PushResult second = device.core->sync().pusher().pushQueue();
  EXPECT_EQ(second.uploaded, 1);
  EXPECT_EQ(second.failed, 0);
  EXPECT_EQ(cloudValue("select count(*) from sale_items"), "1");
}

TEST_F(SyncIntegration, APushCutHalfWayLosesNothingAndDuplicatesNothing) {
  Device device;
  std::string branchId = device.registerPharmacy("owner@afya.tz")["branchId"];
  device.sync();
  LocalDb& db = device.core->db();
  std::string productId = newId();
  // With N rows per chunk, 2N+200 batches make bodies of N, N and 200 rows.
  const int batches = 2 * kPushChunkRows + 200;  // three bulk bodies
  // The product and all the batches are queued in one unit.
  db.runUnit([&] {
    enqueue(db, device.core->clock(), "products", productId, "insert", {{"id", productId}, {"generic_name", "Zinc"}});
    for (int i = 0; i < batches; ++i) {
      std::string id = newId();
      enqueue(db, device.core->clock(), "batches", id, "insert",
              {{"id", id}, {"branch_id", branchId}, {"product_id", productId}, {"quantity", i}});
    }
  });
  // The server goes away after the product and the first body of batches.
  std::atomic<int> posts{0};
  // The hook runs after an answer arrives, so the second POST, the first batch body, is stored
  // before the server stops.
  device.http.afterAnswer = [&](const HttpRequest& request) {
    if (request.method == "POST" && ++posts == 2) cloud().stopServer();
  };
  PushResult cut = device.core->sync().pusher().pushQueue();
  device.http.afterAnswer = nullptr;
  cloud().startServer();
  // The cut push uploads the product and the first N batches; the other N+200 count as failed and
  // stay queued.
  const int left = batches - static_cast<int>(kPushChunkRows);
  EXPECT_EQ(cut.uploaded, 1 + static_cast<int>(kPushChunkRows));
  EXPECT_EQ(cut.failed, left);
  EXPECT_EQ(device.count("SELECT COUNT(*) FROM sync_queue"), left);

  PushResult resumed = device.core->sync().pusher().pushQueue();
  EXPECT_EQ(resumed.uploaded, left);
  EXPECT_EQ(device.count("SELECT COUNT(*) FROM sync_queue"), 0);
  // Equal row counts and one distinct quantity per batch show each batch arrived exactly once
  // after the resume.
  EXPECT_EQ(cloudValue("select count(*) from batches"), std::to_string(batches));
  EXPECT_EQ(cloudValue("select count(distinct quantity) from batches"), std::to_string(batches));
}

TEST_F(SyncIntegration, OneBadRowOfABulkBodyIsTheOnlyEntryLeft) {
  Device device;
  std::string branchId = device.registerPharmacy("owner@afya.tz")["branchId"];
  device.sync();
  LocalDb& db = device.core->db();
  // orphan is the queue row id of the batch that names a product the cloud lacks.
  std::string productId = newId(), orphan = newId();
  enqueue(db, device.core->clock(), "products", productId, "insert", {{"id", productId}, {"generic_name", "Zinc"}});
  for (int i = 0; i < 10; ++i) {
    // The fourth batch names a product the cloud does not have.
    std::string id = i == 3 ? orphan : newId();
    enqueue(db, device.core->clock(), "batches", id, "insert",
            {{"id", id},
             {"branch_id", branchId},
             {"product_id", i == 3 ? newId() : productId},
             {"quantity", i}});
  }
  PushResult result = device.core->sync().pusher().pushQueue();
  // uploaded counts the product and all ten batches, the orphan included; its failure leaves only
  // its own entry queued.
  EXPECT_EQ(result.uploaded, 10);
  EXPECT_EQ(result.failed, 1);
  EXPECT_EQ(cloudValue("select count(*) from batches"), "9");
  auto left = db.queryDb("SELECT row_id FROM sync_queue");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0]["row_id"], orphan);
}

TEST_F(SyncIntegration, ACatalogueLargerThanTheRowCapArrivesWhole) {
  // The cloud answers at most 100 rows per read, so 2500 products take many pages.
  cloud().configure(LocalCloudOptions{.maxRows = 100});
  Device device;
  std::string branchId = device.registerPharmacy("owner@afya.tz")["branchId"];
  cloud().sql(
      "insert into products (generic_name, brand_name, category) select 'Product ' || n, "
      "case when n % 2 = 0 then 'Brand' end, null from generate_series(1, 2500) n");
  // 'Product 1%' matches n = 1, 10–19, 100–199 and 1000–1999, giving 1 + 10 + 100 + 1000 = 1111
  // batches; the test compares the local count with the cloud's instead of this number.
  cloud().sql(
      "insert into batches (branch_id, product_id, quantity) select $1, id, 7 from "
      "products where generic_name like 'Product 1%'",
      {branchId});
  Json result = device.sync();
  ASSERT_TRUE(result["ok"]) << result.dump();
  EXPECT_EQ(device.count("SELECT COUNT(*) FROM products"), 2500);
  EXPECT_EQ(std::to_string(device.count("SELECT COUNT(*) FROM batches")),
            cloudValue("select count(*) from batches"));
  // The 1250 odd-numbered products arrive with their nulls stored as empty strings.
  EXPECT_EQ(device.count("SELECT COUNT(*) FROM products WHERE brand_name = '' AND category = ''"),
            1250);
}

// The parameter is the device clock's offset in milliseconds.
class ClockShift : public SyncIntegration, public ::testing::WithParamInterface<std::int64_t> {};

// The second cycle reads "Read this cycle", and the hook then changes the product after the
// products read is over; the third cycle must fetch that change. Running with the clock true, an
// hour ahead and an hour behind shows the result does not depend on the device's clock.
TEST_P(ClockShift, ARowChangedWhileACycleRunsIsFetchedByTheNextCycle) {
  ShiftedClock clock(GetParam());
  Device device(&clock);
  ASSERT_TRUE(device.registerPharmacy("owner@afya.tz")["success"]);
  cloud().sql(
      "insert into products (id, generic_name) values "
      "('11111111-1111-4111-8111-111111111111', 'Before')");
  device.sync();
  std::atomic<bool> changed{false};
  device.http.afterAnswer = [&](const HttpRequest& request) {
    // After the four main reads, before the push: the products read is over.
    if (request.url.find("/rest/v1/notifications") != std::string::npos &&
        !changed.exchange(true)) {
      cloud().sql("update products set generic_name = 'Changed mid-cycle'");
    }
  };
  cloud().sql("update products set generic_name = 'Read this cycle'");
  ASSERT_TRUE(device.sync()["ok"]);
  device.http.afterAnswer = nullptr;
  ASSERT_TRUE(changed);
  ASSERT_TRUE(device.sync()["ok"]);
  auto rows = device.core->db().queryDb("SELECT generic_name FROM products");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["generic_name"], "Changed mid-cycle");
}

INSTANTIATE_TEST_SUITE_P(DeviceClock, ClockShift, ::testing::Values(0, 3600 * 1000, -3600 * 1000));

TEST_F(SyncIntegration, AnOperatorMadeOfflineSurvivesPullsUntilItsInsertIsPushed) {
  Device device;
  std::string branchId = device.registerPharmacy("owner@afya.tz")["branchId"];
  device.sync();
  std::string id = newId();
  // op is the queued payload; the local row is written separately below.
  Json op = {{"id", id},        {"branch_id", branchId}, {"name", "Juma"},
             {"pin_hash", "x"}, {"role", "operator"},    {"created_at", nowIso()}};
  device.core->db().writeDb(
      "INSERT INTO operators (id, branch_id, name, pin_hash, role) VALUES (?, ?, 'Juma', 'x', "
      "'operator')",
      {id, branchId});
  enqueue(device.core->db(), device.core->clock(), "operators", id, "insert", op);
  // With the network reported down, the cycle still returns ok, with the offline message.
  device.core->signals().reportNetwork(false);
  Json offline = device.sync();
  EXPECT_TRUE(offline["ok"]);
  EXPECT_EQ(offline["message"],
            "offline — data is saved on this device and will sync when back online");
  device.core->signals().reportNetwork(true);
  // The pull runs before the push: the cloud does not list Juma yet.
  ASSERT_TRUE(device.sync()["ok"]);
  // A second cycle pulls again after the push; the operator must still be there.
  ASSERT_TRUE(device.sync()["ok"]);
  // The registration's admin and the offline operator, both on the device and in the cloud.
  EXPECT_EQ(device.count("SELECT COUNT(*) FROM operators"), 2);
  EXPECT_EQ(cloudValue("select count(*) from operators"), "2");
}

// A change of one number column made on the device from the value it shows, as a sale lowers a
// batch or the product form raises a price, queued with the row's whole payload.
struct LocalChange {
  const char* table;
  const char* column;
  // Amount added to the column's current value.
  int delta;
  // Comma-separated columns selected as the queued payload.
  const char* payloadColumns;
};

// Lets googletest print a parameter by its table name.
void PrintTo(const LocalChange& change, std::ostream* out) { *out << change.table; }

class QueuedChange : public SyncIntegration, public ::testing::WithParamInterface<LocalChange> {
 protected:
  // In one unit, adds delta to the stored value, reads the row back with payloadColumns and queues
  // it as an upsert carrying the whole row.
  void change(Device& device, const std::string& id) {
    const LocalChange& c = GetParam();
    LocalDb& db = device.core->db();
    db.runUnit([&] {
      db.writeDb(std::string("UPDATE ") + c.table + " SET " + c.column + " = " + c.column +
                     " + ? WHERE id = ?",
                 {c.delta, id});
      Row row = db.queryDb(std::string("SELECT ") + c.payloadColumns + " FROM " + c.table +
                               " WHERE id = ?",
                           {id})
                    .front();
      enqueue(db, device.core->clock(), c.table, id, "upsert", Json(row));
    });
  }
  // count() returns the first value as an integer, hence the CAST of the column.
  std::string local(Device& device, const std::string& id) {
    const LocalChange& c = GetParam();
    return std::to_string(device.count(std::string("SELECT CAST(") + c.column +
                                       " AS INTEGER) FROM " + c.table + " WHERE id = '" + id +
                                       "'"));
  }
  std::string inCloud(const std::string& id) {
    const LocalChange& c = GetParam();
    return cloudValue(std::string("select ") + c.column + "::integer from " + c.table +
                      " where id = '" + id + "'");
  }
};

// Each cycle pulls before it pushes, so right after a change the pull sees the cloud's older value
// while the change is still queued, and must not overwrite it. For batches the value goes 10, 9,
// 8; for products it goes 10, 15, 20.
TEST_P(QueuedChange, APullNeverUndoesAChangeStillQueued) {
  const LocalChange& c = GetParam();
  Device device;
  std::string branchId = device.registerPharmacy("owner@afya.tz")["branchId"];
  std::string productId = newId(), batchId = newId();
  cloud().sql("insert into products (id, generic_name, default_sale_price) values ($1, 'Zinc', 10)",
              {productId});
  cloud().sql("insert into batches (id, branch_id, product_id, quantity) values ($1, $2, $3, 10)",
              {batchId, branchId, productId});
  ASSERT_TRUE(device.sync()["ok"]);
  std::string id = std::string(c.table) == "products" ? productId : batchId;
  ASSERT_EQ(local(device, id), "10");

  change(device, id);
  ASSERT_TRUE(device.sync()["ok"]);
  EXPECT_EQ(local(device, id), std::to_string(10 + c.delta));
  change(device, id);
  // Two cycles follow the second change, so a pull also runs after the push has landed.
  ASSERT_TRUE(device.sync()["ok"]);
  ASSERT_TRUE(device.sync()["ok"]);
  EXPECT_EQ(local(device, id), std::to_string(10 + 2 * c.delta));
  EXPECT_EQ(inCloud(id), std::to_string(10 + 2 * c.delta));

  // With the queue empty, the cloud's own change reaches the device again.
  EXPECT_EQ(device.count("SELECT COUNT(*) FROM sync_queue"), 0);
  cloud().sql(std::string("update ") + c.table + " set " + c.column + " = 42");
  ASSERT_TRUE(device.sync()["ok"]);
  EXPECT_EQ(local(device, id), "42");
}

// The name generator labels each parameter with its table name.
INSTANTIATE_TEST_SUITE_P(
    Tables, QueuedChange,
    ::testing::Values(
        LocalChange{"batches", "quantity", -1,
                    "id, branch_id, product_id, batch_number, quantity, cost_price, sale_price, "
                    "expiry_date, sync_version"},
        LocalChange{"products", "default_sale_price", 5,
                    "id, generic_name, brand_name, category, formulation, barcode, "
                    "default_expiry, default_cost_price, default_sale_price"}),
    [](const auto& info) { return std::string(info.param.table); });

TEST_F(SyncIntegration, AnOperatorDeletedAfterAnEarlierDeleteStaysDeleted) {
  Device device;
  std::string branchId = device.registerPharmacy("owner@afya.tz")["branchId"];
  LocalDb& db = device.core->db();
  // Writes the operator locally and queues its insert in one unit.
  auto create = [&](const std::string& id, const std::string& name) {
    Json op = {{"id", id},        {"branch_id", branchId}, {"name", name},
               {"pin_hash", "x"}, {"role", "operator"},    {"created_at", nowIso()}};
    db.runUnit([&] {
      upsertLocal(db, "operators", op);
      enqueue(db, device.core->clock(), "operators", id, "insert", op);
    });
  };
  // Deletes locally and queues a delete that carries only the id, in one unit.
  auto remove = [&](const std::string& id) {
    db.runUnit([&] {
      db.writeDb("DELETE FROM operators WHERE id = ?", {id});
      enqueue(db, device.core->clock(), "operators", id, "delete", {{"id", id}});
    });
  };
  std::string y = newId(), x = newId();
  create(y, "Yusuf");
  ASSERT_TRUE(device.sync()["ok"]);
  ASSERT_EQ(cloudValue("select count(*) from operators where id = '" + y + "'"), "1");

  // y's delete is queued before x is created and deleted, so x's insert and delete both wait in
  // the queue without ever having reached the cloud.
  remove(y);
  create(x, "Xavier");
  remove(x);
  ASSERT_TRUE(device.sync()["ok"]);
  // A second cycle pulls once more after the pushes; neither operator may come back.
  ASSERT_TRUE(device.sync()["ok"]);
  for (const auto& id : {x, y}) {
    EXPECT_EQ(device.count("SELECT COUNT(*) FROM operators WHERE id = '" + id + "'"), 0);
    EXPECT_EQ(cloudValue("select count(*) from operators where id = '" + id + "'"), "0");
  }
  EXPECT_EQ(device.count("SELECT COUNT(*) FROM sync_queue"), 0);
}

TEST_F(SyncIntegration, ASessionRevokedElsewhereUnlinksTheDeviceOnceItsTokenExpires) {
  ShiftedClock clock(0);
  Device device(&clock);
  ASSERT_TRUE(device.registerPharmacy("owner@afya.tz")["success"]);
  ASSERT_TRUE(device.sync()["ok"]);

  // Another client signs the account out everywhere, which ends the device's session too.
  Json other = cloud()
                   .request("POST", "/auth/v1/token?grant_type=password",
                            R"({"email":"owner@afya.tz","password":"secret1"})")
                   .json();
  ASSERT_TRUE(other["access_token"].is_string()) << other.dump();
  ASSERT_EQ(cloud()
                .request("POST", "/auth/v1/logout?scope=global", "",
                         other["access_token"].get<std::string>())
                .status,
            204);
  clock.shift(2 * 3600 * 1000);  // the device's access token has expired

  // The cycle cannot renew the revoked session, so it fails, drops the stored session and leaves
  // the device unlinked; the next request answers "not linked".
  Json result = device.sync();
  EXPECT_FALSE(result["ok"]);
  EXPECT_FALSE(device.call("sync.status")["linked"]);
  EXPECT_FALSE(device.core->kv().get(kCloudSessionKey));
  EXPECT_EQ(device.sync(), Json({{"ok", false}, {"message", "not linked"}}));
}

TEST_F(SyncIntegration, ACycleAskedForWhileOneRunsAnswersAlreadySyncing) {
  Device device;
  ASSERT_TRUE(device.registerPharmacy("owner@afya.tz")["success"]);
  device.sync();
  std::mutex mutex;
  std::condition_variable changed;
  bool inside = false, release = false;
  // Runs on the thread doing the first cycle: after the notifications answer it wakes the main
  // thread and blocks until released, keeping that cycle in progress.
  device.http.afterAnswer = [&](const HttpRequest& request) {
    if (request.url.find("/rest/v1/notifications") == std::string::npos) return;
    std::unique_lock lock(mutex);
    inside = true;
    changed.notify_all();
    // Bounded so that a failing test cannot hang.
    changed.wait_for(lock, std::chrono::seconds(10), [&] { return release; });
  };
  std::thread running([&] { EXPECT_TRUE(device.call("sync.run")["ok"]); });
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return inside; }));
  }
  // A second request during the run returns ok at once, with "already syncing".
  EXPECT_EQ(device.call("sync.run"), Json({{"ok", true}, {"message", "already syncing"}}));
  EXPECT_TRUE(device.call("sync.current")["isSyncing"]);
  {
    // release is set under the mutex so the waiting hook sees it.
    std::lock_guard lock(mutex);
    release = true;
  }
  changed.notify_all();
  running.join();
  device.http.afterAnswer = nullptr;
  EXPECT_FALSE(device.call("sync.current")["isSyncing"]);

  // Without account_id the answer is "no account"; with branch_id also gone it is "no linked
  // branch", so the branch is checked first.
  device.core->db().writeDb("DELETE FROM app_settings WHERE key = 'account_id'");
  EXPECT_EQ(device.sync(), Json({{"ok", false}, {"message", "no account"}}));
  device.core->db().writeDb("DELETE FROM app_settings WHERE key = 'branch_id'");
  EXPECT_EQ(device.sync(), Json({{"ok", false}, {"message", "no linked branch"}}));
}

TEST_F(SyncIntegration, CycleResultsForAnUnlinkedDevice) {
  Device device;
  // A device that never registered is neither linked nor syncing.
  Json result = device.sync();
  EXPECT_FALSE(result["ok"]);
  EXPECT_EQ(result["message"], "not linked");
  Json status = device.call("sync.status");
  EXPECT_FALSE(status["linked"]);
  EXPECT_FALSE(status["isSyncing"]);
}

TEST_F(SyncIntegration, ClaimingABranchHeldByAnotherDeviceFailsAndForceClaimTakesIt) {
  Device first;
  std::string branchId = first.registerPharmacy("owner@afya.tz")["branchId"];

  Device second;
  // The second device signs in to the same account without claiming a branch.
  second.call("cloud.signIn", {{"email", "owner@afya.tz"}, {"password", "secret1"}});
  Json list = second.call("onboarding.listBranches");
  EXPECT_FALSE(list["alreadyLinked"]);
  ASSERT_EQ(list["branches"].size(), 1u);
  EXPECT_EQ(list["branches"][0]["id"], branchId);

  // Returns the error message of an API call on a branch id, or "" when the call succeeds.
  auto failure = [&](const std::string& method, const std::string& id) {
    Json reply = second.core->api().call(method, {{"branchId", id}});
    return reply.contains("error") ? reply["error"]["message"].get<std::string>() : "";
  };
  EXPECT_EQ(failure("onboarding.claimBranch", branchId),
            "This branch already has an activated POS device on another machine — deactivate it "
            "first, or pick a different branch.");
  // A refused claim leaves the second device without an account id.
  EXPECT_EQ(second.setting("account_id"), "");
  const std::string gone =
      "That branch could not be found — it may have been removed from the portal.";
  EXPECT_EQ(failure("onboarding.claimBranch", newId()), gone);
  // An unknown branch id is refused the same way by claim and by force claim.
  EXPECT_EQ(failure("onboarding.forceClaimBranch", newId()), gone);

  // Force claim takes the held branch and brings over its settings and operators.
  EXPECT_EQ(failure("onboarding.forceClaimBranch", branchId), "");
  EXPECT_EQ(second.setting("branch_id"), branchId);
  EXPECT_EQ(second.setting("account_name"), "Afya Pharmacy");
  EXPECT_EQ(second.count("SELECT COUNT(*) FROM operators WHERE name = 'Asha Mushi'"), 1);
  EXPECT_TRUE(second.call("onboarding.listBranches")["alreadyLinked"]);

  // A new branch starts free, so a plain claim takes it.
  std::string newBranch =
      second.call("onboarding.createBranch", {{"name", "Afya Kariakoo"}, {"pin", "4321"}});
  EXPECT_EQ(second.count("SELECT COUNT(*) FROM operators WHERE branch_id = '" + newBranch +
                         "' AND name = 'Manager'"),
            1);
  EXPECT_EQ(failure("onboarding.claimBranch", newBranch), "");
  EXPECT_EQ(second.setting("centre_name"), "Afya Kariakoo");
}

TEST_F(SyncIntegration, SignUpNeedingConfirmationCreatesNoBranch) {
  // With confirmation required, sign-up stops before any branch exists.
  cloud().configure(LocalCloudOptions{.requireEmailConfirmation = true});
  Device device;
  Json result = device.registerPharmacy("owner@afya.tz");
  EXPECT_FALSE(result["success"]);
  EXPECT_TRUE(result["requiresEmailConfirmation"]);
  EXPECT_EQ(cloudValue("select count(*) from branches"), "0");
  EXPECT_EQ(device.setting("centre_name"), "");
}

TEST_F(SyncIntegration, AnEmptyOwnerNameMakesAManagerAndStagesArePublished) {
  Device device;
  // A whitespace-only owner name gives an operator named "Manager".
  Json result = device.registerPharmacy("owner@afya.tz", "   ");
  ASSERT_TRUE(result["success"]) << result.dump();
  EXPECT_EQ(cloudValue("select name from operators"), "Manager");
  // Collects the onboarding stage events in the order they were published.
  Json events = device.core->events().next(0, 0)["events"];
  std::vector<std::string> stages;
  for (const auto& event : events) {
    if (event["type"] == "onboardingStage") stages.push_back(event["payload"]["stage"]);
  }
  EXPECT_EQ(stages, (std::vector<std::string>{"account", "branch", "operator", "sync"}));
}

TEST_F(SyncIntegration, UnlinkingWithoutANetworkForgetsTheLinkAndSignsOut) {
  Device device;
  std::string branchId = device.registerPharmacy("owner@afya.tz")["branchId"];
  device.sync();
  // The server stays down for the whole unlink.
  cloud().stopServer();
  // An admin is set as the signed-in operator before the unlink call.
  device.core->auth().setOperator(Json{{"id", "o1"}, {"name", "Owner"}, {"role", "admin"}});
  // Unlink returns a null error even with no network.
  EXPECT_EQ(device.call("onboarding.unlink"), Json({{"error", nullptr}}));
  cloud().startServer();
  EXPECT_EQ(device.setting("branch_id"), "");
  EXPECT_EQ(device.setting("account_id"), "");
  // The link settings are cleared but the centre name is kept.
  EXPECT_EQ(device.setting("centre_name"), "Afya Pharmacy");
  EXPECT_FALSE(device.core->kv().get(kCloudSessionKey));
  EXPECT_FALSE(device.core->cloud().linked());
  // The branch keeps its activation stamp in the cloud, since no request reached it.
  EXPECT_NE(cloudValue("select pos_activated_at from branches where id = '" + branchId + "'"),
            "<none>");
}

// A notification read while the device is offline stays read through the cycles that follow and
// reaches the cloud once the network is back, so the account's other devices learn of it.
TEST_F(SyncIntegration, ANotificationReadOfflineStaysReadAndReachesTheCloud) {
  Device device;
  device.registerPharmacy("owner@afya.tz");
  device.sync();
  std::string accountId = device.setting("account_id");
  cloud().sql(
      "insert into notifications (id, account_id, kind, title, body) values "
      "('6f1d2c3b-0000-4000-8000-000000000001', '" +
      accountId + "', 'payment', 'Paid', 'Order paid')");
  const std::string id = "6f1d2c3b-0000-4000-8000-000000000001";
  auto localRead = [&] {
    // count() returns the read flag as 0 or 1.
    return device.count("SELECT read FROM notifications WHERE id = '" + id + "'");
  };
  auto cloudRead = [&] { return cloudValue("select read::text from notifications"); };
  ASSERT_TRUE(device.sync()["ok"]);
  ASSERT_EQ(localRead(), 0);

  Json owner = device.core->db().queryDb("SELECT id FROM operators").front();
  // The mark is made with an operator signed in.
  device.call("session.signIn", {{"operatorId", owner["id"]}, {"pin", "1234"}});
  cloud().stopServer();
  device.core->signals().reportNetwork(false);
  // The mark is stored on the device while both the server and the network are down.
  EXPECT_EQ(device.call("notifications.markRead", {{"id", id}}), true);
  EXPECT_EQ(device.sync()["message"],
            "offline — data is saved on this device and will sync when back online");
  EXPECT_EQ(localRead(), 1);
  EXPECT_EQ(cloudRead(), "false");

  cloud().startServer();
  device.core->signals().reportNetwork(true);
  // This cycle pulls the cloud's unread row before it pushes the mark: the mark must win.
  Json back = device.sync();
  ASSERT_TRUE(back["ok"]) << back.dump();
  EXPECT_EQ(localRead(), 1);
  EXPECT_EQ(cloudRead(), "true");
  EXPECT_EQ(device.count("SELECT COUNT(*) FROM sync_queue"), 0);
  // A further cycle keeps the notification read.
  ASSERT_TRUE(device.sync()["ok"]);
  EXPECT_EQ(localRead(), 1);
}

}  // namespace
}  // namespace marovi
