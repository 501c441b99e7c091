/*
 * Tests catalogue access and branch rules through a full Core. Real operators are created and
 * signed in through the API, writes made without the inventory permission are shown to change no
 * table, and batch writes are shown to need a linked branch.
 */
#include <gtest/gtest.h>

#include "core/api/core.h"
#include "core/testing/fake_http.h"
#include "core/testing/temp_dir.h"

namespace marovi {
namespace {

class CatalogueMethodsTest : public ::testing::Test {
 protected:
  testing::TempDir dir_;
  testing::FakeHttp http_;
  // A fake HTTP client and an empty cloud configuration are used.
  Core core_{dir_.path(), CoreOptions{.http = &http_, .cloud = CloudConfig{"", ""}}};

  // Expects a successful reply and returns its result, or null after a recorded failure.
  Json result(const std::string& method, const Json& params = Json::object()) {
    Json reply = core_.api().call(method, params);
    EXPECT_TRUE(reply.contains("result")) << method << ": " << reply.dump();
    return reply.value("result", Json());
  }
  void signIn(const std::string& role) {
    // Dereferences branch_id without a check, so the fixture relies on Core having one set.
    std::string branch = *core_.settings().getText("branch_id");
    if (role == "admin") {
      Json admin =
          result("operators.create",
                 {{"branchId", branch}, {"name", "Amina"}, {"pin", "1234"}, {"role", "admin"}});
      result("session.signIn", {{"operatorId", admin["id"]}, {"pin", "1234"}});
      return;
    }
    Json clerk =
        result("operators.create", {{"branchId", branch}, {"name", "Juma"}, {"pin", "5678"}});
    result("session.signIn", {{"operatorId", clerk["id"]}, {"pin", "5678"}});
  }
};

TEST_F(CatalogueMethodsTest, AnOperatorWithoutInventoryRightsIsRefusedEveryWrite) {
  signIn("admin");
  std::string product = result("catalogue.createProduct", {{"genericName", "Zinc"}})["id"];
  // The admin adds a batch of 4, which later makes the product's total 4.
  std::string batch = result("catalogue.addBatch", {{"productId", product}, {"quantity", 4}})["id"];
  signIn("operator");
  // Captures the products, batches and sync-queue ids, so any write a refused call made would show
  // up as a difference.
  auto snapshot = [&] {
    LocalDb& db = core_.db();
    return Json{db.queryDb("SELECT * FROM products"), db.queryDb("SELECT * FROM batches"),
                db.queryDb("SELECT id FROM sync_queue ORDER BY id")};
  };
  const Json before = snapshot();
  struct Case {
    std::string method;
    Json params;
  } cases[] = {
      {"catalogue.createProduct", {{"genericName", "Ibuprofen"}}},
      {"catalogue.updateProduct", {{"id", product}, {"genericName", "Renamed"}}},
      {"catalogue.addBatch", {{"productId", product}, {"quantity", 1}}},
      {"catalogue.setBatchQuantity", {{"batchId", batch}, {"quantity", 0}}},
  };
  for (const auto& c : cases) {
    Json reply = core_.api().call(c.method, c.params);
    // Each of the four writes must be refused with the permission message.
    EXPECT_EQ(reply["error"]["message"], kNoPermissionMessage) << c.method << ": " << reply.dump();
  }
  EXPECT_EQ(snapshot(), before);

  // Reading stays open to the operator, with the figures of the stock rules.
  Json stock = result("catalogue.branchStock");
  ASSERT_EQ(stock["products"].size(), 1u);
  EXPECT_EQ(stock["products"][0]["stock_total"], 4);
  // The test expects a total of 4 to count as low stock for this product.
  EXPECT_EQ(stock["products"][0]["is_low_stock"], true);
  // The lists are expected to hold 14 categories.
  EXPECT_EQ(result("catalogue.lists")["categories"].size(), 14u);
}

TEST_F(CatalogueMethodsTest, BatchWritesNeedALinkedBranch) {
  signIn("admin");
  std::string product = result("catalogue.createProduct", {{"genericName", "Zinc"}})["id"];
  // Removing the branch_id row directly makes the branch unlinked without going through settings
  // methods.
  core_.db().writeDb("DELETE FROM app_settings WHERE key = 'branch_id'");
  Json reply = core_.api().call("catalogue.addBatch", {{"productId", product}, {"quantity", 1}});
  EXPECT_EQ(reply["error"]["message"],
            "This POS is not linked to a branch. Inventory cannot be added until it is linked.");
  // Reading stock still succeeds without a branch and reports a null branch id.
  EXPECT_TRUE(result("catalogue.branchStock")["branchId"].is_null());
}

}  // namespace
}  // namespace marovi
