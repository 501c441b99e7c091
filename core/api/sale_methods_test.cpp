/*
 * Checks that the counter's totals preview matches the stored sale, and that the push callback
 * runs only after a sale is stored. The fixture stores one product with barcode 9 and a batch of 3
 * units at 1000 in branch b1. It also signs in a plain operator so the signed-in methods pass.
 */
#include <gtest/gtest.h>

#include "core/api/methods.h"
#include "core/stock/catalogue.h"
#include "core/testing/fake_clock.h"
#include "core/testing/temp_dir.h"

namespace marovi {
namespace {

// The counter's Api over one device, with a push that only counts its starts.
class SaleMethodsTest : public ::testing::Test {
 protected:
  testing::TempDir dir_;
  LocalDb db_{dir_.path()};
  KvStore kv_{dir_.path()};
  SettingsStore settings_{db_};
  testing::FakeClock clock_;
  AuthStore session_{kv_, [](const std::string&) { return std::nullopt; }};
  Api api_{&session_};
  // Counts the afterSale calls, which stand in for the push.
  int pushes_ = 0;
  std::string batch_;

  void SetUp() override {
    registerSaleMethods(api_, db_, clock_, settings_, session_, [this] { ++pushes_; });
    settings_.setSetting("branch_id", "b1");
    std::string product = createProduct(db_, clock_, {.genericName = "Zinc", .barcode = "9"});
    batch_ = addBatch(db_, clock_, "b1", product, {.quantity = 3, .salePrice = 1000});
    session_.setOperator(Json{{"id", "op1"}, {"name", "Asha"}, {"role", "operator"}});
  }
};

TEST_F(SaleMethodsTest, TheScreensTotalsAreTheStoredOnesAndThePushStartsAfterTheSale) {
  Json lines = {{{"batchId", batch_}, {"quantity", 2}}};
  // Two units with a discount of "100" and an empty tendered give a total of 2100, and the
  // expected tender equals the total.
  Json totals = api_.call("sale.totals", {{"lines", lines}, {"discount", "100"}, {"tendered", ""}});
  ASSERT_TRUE(totals.contains("result")) << totals.dump();
  EXPECT_EQ(totals["result"]["total"], 2100.0);
  EXPECT_EQ(totals["result"]["tender"], 2100.0);

  // Four units against a batch of 3 are refused with the stock message, and the push count stays 0
  // because afterSale runs only after a stored sale.
  Json refused = api_.call("sale.complete", {{"lines", {{{"batchId", batch_}, {"quantity", 4}}}},
                                             {"paymentMethod", "cash"}});
  EXPECT_EQ(refused["error"]["message"], "Not enough stock of Zinc: 3 units left.");
  EXPECT_EQ(pushes_, 0);

  Json done = api_.call(
      "sale.complete",
      {{"lines", lines}, {"paymentMethod", "cash"}, {"discount", "100"}, {"tendered", ""}});
  ASSERT_TRUE(done.contains("result")) << done.dump();
  EXPECT_EQ(pushes_, 1);
  Row stored = db_.queryDb("SELECT total, tender FROM sales").at(0);
  // The completed sale's total equals both the stored row and the earlier preview.
  EXPECT_EQ(done["result"]["total"], stored["total"]);
  EXPECT_EQ(totals["result"]["total"], stored["total"]);
  EXPECT_EQ(done["result"]["receiptNumber"], "RCP-M5D4RUO0");  // 2025-01-01T00:00:00.000Z
  // Looking the barcode up again shows 1 unit left, which is 3 minus the 2 sold.
  EXPECT_EQ(api_.call("sale.lookup", {{"code", "9"}})["result"]["batch"]["quantity"], 1);
  EXPECT_EQ(api_.call("sale.totals", {{"lines", lines}, {"discount", "ten"}})["error"]["message"],
            "Discount must be a number.");
}

}  // namespace
}  // namespace marovi
