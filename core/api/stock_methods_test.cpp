/*
 * Tests the stock methods on an offline Core with an admin signed in at construction. snapshot
 * dumps the products, batches, activity log and sync queue ids in insertion order. Comparing two
 * snapshots therefore shows whether a refused call wrote anything. The tests cover refused writes
 * for a plain operator, the audit entry of an adjustment, previews, and stock calls without a
 * linked branch.
 */
#include <gtest/gtest.h>

#include "core/testing/offline_core_test.h"

namespace marovi {
namespace {

class StockMethodsTest : public testing::OfflineCoreTest {
 protected:
  // amina_ keeps the admin's record, and the audit test compares its id with the operator named in
  // the log.
  Json amina_ = signInNew("Amina", "1234", "admin");

  Json snapshot() {
    LocalDb& db = core_->db();
    // Ordering by rowid and id keeps the dump stable, so unchanged tables compare equal.
    return Json{db.queryDb("SELECT * FROM products ORDER BY rowid"),
                db.queryDb("SELECT * FROM batches ORDER BY rowid"),
                db.queryDb("SELECT * FROM activity_log ORDER BY rowid"),
                db.queryDb("SELECT id FROM sync_queue ORDER BY id")};
  }
};

TEST_F(StockMethodsTest, AnOperatorIsRefusedEveryInventoryWriteAndNothingIsWritten) {
  Json saved = result("stock.saveProduct", {{"genericName", "Zinc"}, {"stockQuantity", 8}});
  std::string product = saved["id"];
  std::string batch = result("stock.productDetail", {{"productId", product}})["batches"][0]["id"];
  // The snapshot is taken after this sign-in, so only the calls below are judged.
  signInNew("Juma", "5678", "operator");
  const Json before = snapshot();
  struct Case {
    std::string method;
    Json params;
  } cases[] = {
      {"stock.saveProduct", {{"genericName", "Ibuprofen"}, {"stockQuantity", 3}}},
      {"stock.saveProduct", {{"id", product}, {"genericName", "Renamed"}}},
      {"stock.addStock", {{"productId", product}, {"quantity", 2}, {"expiryDate", "2027-01-01"}}},
      {"stock.addStock",
       {{"newProduct", {{"genericName", "New"}}}, {"quantity", 2}, {"expiryDate", "2027-01-01"}}},
      {"stock.adjust", {{"batchId", batch}, {"mode", "remove"}, {"amount", 8}}},
  };
  // Each write, whether it creates, renames, delivers to or removes stock, must fail with the
  // permission message.
  for (const auto& c : cases) {
    Json reply = call(c.method, c.params);
    EXPECT_EQ(reply["error"]["message"], kNoPermissionMessage) << c.method << ": " << reply.dump();
  }
  EXPECT_EQ(snapshot(), before);

  // The reads stay open to every operator.
  Json inventory = result("stock.inventory");
  // Only the admin's product remains, with its 8 units in one batch.
  ASSERT_EQ(inventory["products"].size(), 1u);
  EXPECT_EQ(inventory["products"][0]["stock_total"], 8);
  EXPECT_EQ(inventory["batchesInStock"], 1);
  EXPECT_EQ(result("stock.productDetail", {{"productId", product}})["batches"].size(), 1u);
  EXPECT_EQ(result("stock.searchCatalogue", {{"query", "zin"}}).size(), 1u);
}

TEST_F(StockMethodsTest, AnAdjustmentNamesTheSignedInOperatorInItsAuditEntry) {
  Json delivery = result("stock.addStock", {{"newProduct", {{"genericName", "Zinc"}}},
                                             {"quantity", 20},
                                             {"expiryDate", "2027-01-01"}});
  Json adjusted = result("stock.adjust", {{"batchId", delivery["batchId"]},
                                           {"mode", "remove"},
                                           {"amount", 50},
                                           {"reason", "Damaged goods"}});
  // Removing 50 from a batch of 20 stops at 0 rather than going negative.
  EXPECT_EQ(adjusted, (Json{{"oldQuantity", 20}, {"newQuantity", 0}}));
  Rows audit = core_->db().queryDb("SELECT detail FROM activity_log");
  ASSERT_EQ(audit.size(), 1u);
  Json detail = Json::parse(audit[0]["detail"].get<std::string>());
  EXPECT_EQ(detail["operator_id"], amina_["id"]);
  EXPECT_EQ(detail["operator_name"], "Amina");
  EXPECT_EQ(detail["reason"], "Damaged goods");

  // Setting a batch to the count it already has previews null.
  EXPECT_EQ(result("stock.adjustPreview", {{"current", 12}, {"mode", "set"}, {"amount", 12}}),
            nullptr);
  EXPECT_EQ(result("stock.adjustPreview", {{"current", 20}, {"mode", "remove"}, {"amount", 50}}),
            0);
  // adjustMode throws while the arguments are built, before adjustBatch is called.
  EXPECT_EQ(call("stock.adjust", {{"batchId", delivery["batchId"]}, {"mode", "drop"}, {"amount", 1}})
                ["error"]["message"],
            "Unknown adjustment mode.");
}

TEST_F(StockMethodsTest, WithoutALinkedBranchTheSavesAreRefusedAndTheListsAreEmpty) {
  // Deleting the branch_id setting leaves the device unlinked for this test.
  core_->db().writeDb("DELETE FROM app_settings WHERE key = 'branch_id'");
  const Json before = snapshot();
  Json reply = call("stock.saveProduct", {{"genericName", "Zinc"}, {"stockQuantity", 1}});
  EXPECT_EQ(reply["error"]["message"],
            "This POS is not linked to a branch. Inventory cannot be added until it is linked.");
  EXPECT_EQ(snapshot(), before);
  Json inventory = result("stock.inventory");
  EXPECT_TRUE(inventory["branchId"].is_null());
  EXPECT_TRUE(inventory["products"].empty());
}

}  // namespace
}  // namespace marovi
