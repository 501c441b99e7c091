/*
 * Exercises both stock saves against a LocalDb in a temporary directory. Helpers read a product's
 * batches in insert order, one product row, and the queue reduced to table and operation. A
 * snapshot of products, batches and sync_queue is taken so that refused or failing saves can be
 * shown to leave no trace. Several expectations rest on the catalogue's column rules, such as a
 * default price of 0 stored as null and a threshold of 0 stored as 10.
 */
#include "core/stock/stock_intake.h"

#include <gtest/gtest.h>

#include "core/base/error.h"
#include "core/testing/fake_clock.h"
#include "core/testing/injected_fault.h"
#include "core/testing/temp_dir.h"

namespace marovi {
namespace {

using nlohmann::json;

class StockIntakeTest : public ::testing::Test {
 protected:
  testing::TempDir dir_;
  LocalDb db_{dir_.path()};
  testing::FakeClock clock_;

  Rows batchesOf(const std::string& productId) {
    return db_.queryDb("SELECT * FROM batches WHERE product_id = ? ORDER BY rowid", {productId});
  }
  Row product(const std::string& id) {
    return db_.queryDb("SELECT * FROM products WHERE id = ?", {id}).at(0);
  }
  Rows queue() {
    return db_.queryDb("SELECT table_name, operation FROM sync_queue ORDER BY rowid");
  }
  json snapshot() {
    json all;
    for (const char* table : {"products", "batches", "sync_queue"}) {
      all[table] = db_.queryDb(std::string("SELECT * FROM ") + table + " ORDER BY rowid");
    }
    return all;
  }
};

TEST_F(StockIntakeTest, ANewProductWithStockGetsOneBatchWithTheFormsDefaults) {
  // The form gives a cost default of 0, a sale default of 250, a threshold of 0 and no default
  // expiry, with stock 1.
  std::string id = saveProductForm(db_, clock_, "b1", std::nullopt,
                                   {.genericName = "Zinc", .defaultCostPrice = 0,
                                    .defaultSalePrice = 250, .lowStockThreshold = 0},
                                   1);
  Row stored = product(id);
  EXPECT_TRUE(stored["default_cost_price"].is_null());  // 0 is stored as no default price
  // A threshold of 0 given in the form is stored as 10.
  EXPECT_EQ(stored["low_stock_threshold"], 10);
  Rows batches = batchesOf(id);
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0]["branch_id"], "b1");
  EXPECT_EQ(batches[0]["quantity"], 1);
  EXPECT_TRUE(batches[0]["batch_number"].is_null());
  // The cost default is null on the product, yet the batch takes 0.0. With no default expiry, the
  // batch expiry is null.
  EXPECT_EQ(batches[0]["cost_price"], 0.0);
  EXPECT_EQ(batches[0]["sale_price"], 250.0);
  EXPECT_TRUE(batches[0]["expiry_date"].is_null());
  // The product's insert is queued before its batch's insert.
  EXPECT_EQ(queue(), (Rows{{{"table_name", "products"}, {"operation", "insert"}},
                           {{"table_name", "batches"}, {"operation", "insert"}}}));
}

TEST_F(StockIntakeTest, EditingAddsABatchOnlyForAStockQuantityAboveZero) {
  // The product is created with 3 in stock, giving one batch.
  std::string id = saveProductForm(db_, clock_, "b1", std::nullopt,
                                   {.genericName = "Zinc", .defaultExpiry = "2027-05-01"}, 3);
  // Renaming with 0 in stock still leaves one batch.
  saveProductForm(db_, clock_, "b1", id, {.genericName = "Zinc sulfate"}, 0);
  EXPECT_EQ(product(id)["generic_name"], "Zinc sulfate");
  EXPECT_EQ(batchesOf(id).size(), 1u);

  // An edit with 5 adds a second batch, which takes the expiry the form now holds rather than the
  // first one.
  saveProductForm(db_, clock_, "b1", id,
                  {.genericName = "Zinc sulfate", .defaultExpiry = "2028-01-31"}, 5);
  Rows batches = batchesOf(id);
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[0]["quantity"], 3);
  EXPECT_EQ(batches[1]["quantity"], 5);
  EXPECT_EQ(batches[1]["expiry_date"], "2028-01-31");
}

TEST_F(StockIntakeTest, ADeliveryForAnExistingProductNeverChangesTheProduct) {
  std::string id = saveProductForm(db_, clock_, "b1", std::nullopt,
                                   {.genericName = "Zinc", .defaultCostPrice = 80}, 0);
  const Row before = product(id);
  // The product's default cost is 80 and the delivery's cost is 95; the batch takes 95 and the
  // product row stays unchanged.
  SavedDelivery saved = recordDelivery(db_, clock_, "b1",
                                       {.productId = id, .batchNumber = "  LOT-9 ", .quantity = 12,
                                        .costPrice = 95, .expiryDate = "2027-02-01"});
  EXPECT_EQ(saved.productId, id);
  EXPECT_EQ(product(id), before);
  Row batch = batchesOf(id).at(0);
  EXPECT_EQ(batch["id"], saved.batchId);
  // "  LOT-9 " is stored trimmed, and an absent sale price gives the batch 0.0.
  EXPECT_EQ(batch["batch_number"], "LOT-9");
  EXPECT_EQ(batch["cost_price"], 95.0);
  EXPECT_EQ(batch["sale_price"], 0.0);
  EXPECT_EQ(batch["expiry_date"], "2027-02-01");
}

TEST_F(StockIntakeTest, ADeliveryOfANewProductTakesItsPricesAsDefaultsAndNothingElse) {
  // The names are padded with spaces, and a formulation and barcode are supplied that must not
  // reach the product.
  SavedDelivery saved = recordDelivery(
      db_, clock_, "b1",
      {.newProduct = ProductFields{.genericName = " Cetirizine ", .brandName = " Zyrtec ",
                                   .category = "Antihistamines",
                                   .formulation = "Tablet", .barcode = "999"},
       .quantity = 30, .salePrice = 40, .expiryDate = "2027-09-30"});
  Row stored = product(saved.productId);
  EXPECT_EQ(stored["generic_name"], "Cetirizine");
  EXPECT_EQ(stored["brand_name"], "Zyrtec");
  EXPECT_EQ(stored["category"], "Antihistamines");
  EXPECT_TRUE(stored["formulation"].is_null());
  EXPECT_TRUE(stored["barcode"].is_null());
  // No cost price was entered, so the new product has no default cost; the sale price 40 becomes
  // its default.
  EXPECT_TRUE(stored["default_cost_price"].is_null());
  EXPECT_EQ(stored["default_sale_price"], 40.0);
  EXPECT_EQ(stored["requires_prescription"], 0);
  EXPECT_EQ(stored["notify_threshold"], 5);
  EXPECT_EQ(batchesOf(saved.productId).at(0)["quantity"], 30);
}

TEST_F(StockIntakeTest, RefusedSavesWriteNothing) {
  std::string id = saveProductForm(db_, clock_, "b1", std::nullopt, {.genericName = "Zinc"}, 0);
  // The snapshot follows the Zinc save, so only the refusals below are checked.
  const json before = snapshot();
  // Refused in order: both missing, both given, quantity 0, blank expiry, unknown product, and a
  // generic name of spaces.
  const Delivery refused[] = {
      {.quantity = 1, .expiryDate = "2027-01-01"},  // no product at all
      {.productId = id, .newProduct = ProductFields{.genericName = "Two"}, .quantity = 1,
       .expiryDate = "2027-01-01"},
      {.productId = id, .quantity = 0, .expiryDate = "2027-01-01"},
      {.productId = id, .quantity = 3, .expiryDate = " "},
      {.productId = "no-such-product", .quantity = 3, .expiryDate = "2027-01-01"},
      {.newProduct = ProductFields{.genericName = "  "}, .quantity = 3, .expiryDate = "2027-01-01"},
  };
  for (const Delivery& delivery : refused) {
    EXPECT_THROW(recordDelivery(db_, clock_, "b1", delivery), Error);
  }
  // A form with -1 stock and an edit of an unknown id must be refused too.
  EXPECT_THROW(saveProductForm(db_, clock_, "b1", std::nullopt, {.genericName = "X"}, -1), Error);
  EXPECT_THROW(saveProductForm(db_, clock_, "b1", "no-such-product", {.genericName = "X"}, 2),
               Error);
  EXPECT_EQ(snapshot(), before);
}

// Product, batch and both queue entries are one unit: whichever write fails, none stays.
TEST_F(StockIntakeTest, AFailureAtAnyWriteOfASaveLeavesNoTrace) {
  // Each save makes four faultable writes: the product, the batch and a queue entry for each.
  testing::InjectedFault fault(db_, {"products", "batches", "sync_queue"});
  const json before = snapshot();
  auto productForm = [&] {
    saveProductForm(db_, clock_, "b1", std::nullopt, {.genericName = "Zinc"}, 4);
  };
  auto delivery = [&] {
    recordDelivery(db_, clock_, "b1",
                   {.newProduct = ProductFields{.genericName = "Zinc"}, .quantity = 4,
                    .expiryDate = "2027-01-01"});
  };
  // Both saves share one fault and one before-snapshot, so each of the eight failures must leave
  // the database exactly as it started.
  for (const auto& save : {std::function<void()>(productForm), std::function<void()>(delivery)}) {
    for (int nth = 1; nth <= 4; ++nth) {
      fault.failAt(nth);
      EXPECT_THROW(save(), Error) << "write " << nth;
      EXPECT_EQ(snapshot(), before) << "write " << nth;
    }
  }
  // The value 5 is past the four writes, so the form save goes through and queues its product and
  // batch.
  fault.failAt(5);
  productForm();
  EXPECT_EQ(queue().size(), 2u);
}

}  // namespace
}  // namespace marovi
