/*
 * Tests the quantity rule as a table of cases, then adjustBatch against a real LocalDb in a
 * temporary directory. The fixture creates one product with one batch of 20 in branch "b1". It
 * empties sync_queue and advances the fake clock before each test, so that only the adjustment's
 * own rows and timestamps show. Whole-table snapshots of batches, sync_queue and activity_log are
 * compared to show that refused or failing adjustments leave every row as it was.
 */
#include "core/stock/stock_adjustment.h"

#include <gtest/gtest.h>

#include "core/base/error.h"
#include "core/stock/catalogue.h"
#include "core/testing/fake_clock.h"
#include "core/testing/injected_fault.h"
#include "core/testing/temp_dir.h"

namespace marovi {
namespace {

using nlohmann::json;

// Remove 50 from 20 is clamped to 0 rather than refused. Set 0 on 12 is valid, but Set 0 on 0 is
// refused because it equals the current quantity. Negative amounts are refused for Add and Set
// alike.
TEST(AdjustedQuantityTest, EachModeAndItsInvalidEntries) {
  struct Case {
    std::int64_t current;
    AdjustMode mode;
    std::int64_t amount;
    std::optional<std::int64_t> expected;
  } cases[] = {
      {20, AdjustMode::Add, 5, 25},           {20, AdjustMode::Remove, 5, 15},
      {20, AdjustMode::Remove, 50, 0},        {12, AdjustMode::Set, 0, 0},
      {12, AdjustMode::Set, 30, 30},          {20, AdjustMode::Add, 0, std::nullopt},
      {20, AdjustMode::Remove, 0, std::nullopt}, {12, AdjustMode::Set, 12, std::nullopt},
      {0, AdjustMode::Set, 0, std::nullopt},  {20, AdjustMode::Add, -3, std::nullopt},
      {20, AdjustMode::Set, -1, std::nullopt},
  };
  for (const Case& c : cases) {
    // The streamed text names the failing case, since a bare table failure would not say which row
    // broke.
    EXPECT_EQ(adjustedQuantity(c.current, c.mode, c.amount), c.expected)
        << c.current << " " << adjustModeText(c.mode) << " " << c.amount;
  }
  // Mode text is matched exactly, so the capitalised "Remove" gives none.
  EXPECT_EQ(adjustModeFromText("remove"), AdjustMode::Remove);
  EXPECT_EQ(adjustModeFromText("Remove"), std::nullopt);
}

class StockAdjustmentTest : public ::testing::Test {
 protected:
  testing::TempDir dir_;
  LocalDb db_{dir_.path()};
  testing::FakeClock clock_;
  std::string product_, batch_;
  // The "role" key is extra; only id and name are expected to reach the audit detail.
  const json amina_ = {{"id", "op-1"}, {"name", "Amina"}, {"role", "admin"}};

  void SetUp() override {
    product_ = createProduct(db_, clock_, {.genericName = "Paracetamol"});
    batch_ = addBatch(db_, clock_, "b1", product_,
                      {.batchNumber = "L-7", .quantity = 20, .costPrice = 100, .salePrice = 150,
                       .expiryDate = "2027-03-01"});
    // Creating the product and batch queued rows; clearing them means the later count of 1 is the
    // adjustment's alone.
    db_.writeDb("DELETE FROM sync_queue");
    // A 60000 advance is why every timestamp the tests expect reads 00:01:00.000Z.
    clock_.advance(60000);
  }

  Adjustment adjustment(AdjustMode mode, std::int64_t amount,
                        std::optional<std::string> reason = std::nullopt) {
    return {.batchId = batch_, .mode = mode, .amount = amount, .reason = std::move(reason)};
  }
  std::int64_t quantity() {
    return db_.queryDb("SELECT quantity FROM batches WHERE id = ?", {batch_}).at(0)["quantity"];
  }
  Rows audit() { return db_.queryDb("SELECT * FROM activity_log ORDER BY rowid"); }
  // Rows are ordered by rowid, so equal snapshots mean no row was added, removed or changed in any
  // of the three tables.
  json snapshot() {
    json all;
    for (const char* table : {"batches", "sync_queue", "activity_log"}) {
      all[table] = db_.queryDb(std::string("SELECT * FROM ") + table + " ORDER BY rowid");
    }
    return all;
  }
};

// Remove 50 from a batch of 20 gives 0, and " Damaged goods " is stored trimmed.
TEST_F(StockAdjustmentTest, RemovingPastZeroEmptiesTheBatchQueuesItAndWritesTheAuditEntry) {
  AdjustmentResult result =
      adjustBatch(db_, clock_, "b1", adjustment(AdjustMode::Remove, 50, " Damaged goods "), amina_);
  EXPECT_EQ(result.oldQuantity, 20);
  EXPECT_EQ(result.newQuantity, 0);
  EXPECT_EQ(quantity(), 0);

  Rows queue = db_.queryDb("SELECT table_name, row_id, operation, payload FROM sync_queue");
  ASSERT_EQ(queue.size(), 1u);  // the audit entry is never queued
  EXPECT_EQ(queue[0]["table_name"], "batches");
  EXPECT_EQ(queue[0]["operation"], "update");
  json payload = json::parse(queue[0]["payload"].get<std::string>());
  EXPECT_FALSE(payload.contains("sync_version"));
  EXPECT_EQ(payload["quantity"], 0);
  EXPECT_EQ(payload["updated_at"], "2025-01-01T00:01:00.000Z");

  Rows entries = audit();
  ASSERT_EQ(entries.size(), 1u);
  const Row& entry = entries[0];
  EXPECT_EQ(entry["branch_id"], "b1");
  EXPECT_EQ(entry["action"], "stock_adjustment");
  EXPECT_EQ(entry["entity_type"], "batch");
  EXPECT_EQ(entry["entity_id"], batch_);
  EXPECT_EQ(entry["created_at"], "2025-01-01T00:01:00.000Z");
  // The operator is given, yet operator_id and actor stay null; the operator appears only inside
  // the detail JSON.
  EXPECT_TRUE(entry["operator_id"].is_null());
  EXPECT_TRUE(entry["actor"].is_null());
  EXPECT_EQ(entry["synced"], 0);
  // Compact, keys in their fixed order.
  EXPECT_EQ(entry["detail"],
            R"({"product_id":")" + product_ +
                R"(","product_name":"Paracetamol","operator_id":"op-1","operator_name":"Amina",)"
                R"("mode":"remove","amount":50,"old_quantity":20,"new_quantity":0,)"
                R"("reason":"Damaged goods"})");
}

TEST_F(StockAdjustmentTest, BlankReasonMissingOperatorAndMissingProductAreStoredAsNull) {
  // Deleting the product leaves the batch in place, so the adjustment still runs with a null
  // product_name. Set 0 on 20 is valid, and the reason "   " trims to empty and so is stored as
  // null.
  db_.writeDb("DELETE FROM products");
  adjustBatch(db_, clock_, "b1", adjustment(AdjustMode::Set, 0, "   "), std::nullopt);
  json detail = json::parse(audit().at(0)["detail"].get<std::string>());
  EXPECT_EQ(detail["mode"], "set");
  EXPECT_EQ(detail["amount"], 0);
  EXPECT_EQ(detail["new_quantity"], 0);
  for (const char* key : {"reason", "operator_id", "operator_name", "product_name"}) {
    EXPECT_TRUE(detail[key].is_null()) << key;
  }
}

TEST_F(StockAdjustmentTest, AnAdjustmentThatChangesNothingOrHasNoBatchWritesNothing) {
  // The snapshot is taken once, so all four refusals together must leave nothing behind: Set 20
  // equals the current quantity, Add 0 and Remove -4 are invalid, and an unknown batch gives
  // NotFound.
  const json before = snapshot();
  struct Case {
    Adjustment adjustment;
    ErrorKind kind;
  } cases[] = {
      {adjustment(AdjustMode::Set, 20), ErrorKind::InvalidInput},
      {adjustment(AdjustMode::Add, 0), ErrorKind::InvalidInput},
      {adjustment(AdjustMode::Remove, -4), ErrorKind::InvalidInput},
      {{.batchId = "no-such-batch", .mode = AdjustMode::Add, .amount = 1}, ErrorKind::NotFound},
  };
  for (const Case& c : cases) {
    try {
      adjustBatch(db_, clock_, "b1", c.adjustment, amina_);
      // This is reached only when adjustBatch returns instead of throwing.
      ADD_FAILURE() << "accepted " << c.adjustment.batchId << " " << c.adjustment.amount;
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), c.kind) << e.what();
    }
  }
  EXPECT_EQ(snapshot(), before);
}

// The batch write, its queue entry and the audit entry: whichever fails, none of them stays.
TEST_F(StockAdjustmentTest, AFailureAtAnyOfItsThreeWritesLeavesNoTrace) {
  // Faults are armed on all three tables the adjustment writes. failAt(1) to failAt(3) each make
  // one of the three writes fail.
  testing::InjectedFault fault(db_, {"batches", "sync_queue", "activity_log"});
  const json before = snapshot();
  for (int nth = 1; nth <= 3; ++nth) {
    fault.failAt(nth);
    EXPECT_THROW(adjustBatch(db_, clock_, "b1", adjustment(AdjustMode::Add, 5), amina_), Error)
        << "write " << nth;
    EXPECT_EQ(snapshot(), before) << "write " << nth;
  }
  // The value 4 lies past the three writes, so the same Add 5 goes through. A result of 20 + 5 =
  // 25 also shows the three failed attempts left the quantity at 20.
  fault.failAt(4);
  EXPECT_EQ(adjustBatch(db_, clock_, "b1", adjustment(AdjustMode::Add, 5), amina_).newQuantity, 25);
}

}  // namespace
}  // namespace marovi
