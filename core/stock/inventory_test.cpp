/*
 * Exercises the inventory reads on a fresh database. The fixture creates products and batches
 * through the catalogue's own writes, so the rows have their real shape. It then edits quantities
 * and inserts sales and sale lines with direct SQL, bypassing the queue.
 */
#include "core/stock/inventory.h"

#include <gtest/gtest.h>

#include "core/stock/catalogue.h"
#include "core/testing/fake_clock.h"
#include "core/testing/temp_dir.h"

namespace marovi {
namespace {

class InventoryTest : public ::testing::Test {
 protected:
  testing::TempDir dir_;
  LocalDb db_{dir_.path()};
  testing::FakeClock clock_;

  std::string product(const ProductFields& fields) { return createProduct(db_, clock_, fields); }
  std::string batch(const std::string& productId, std::int64_t quantity, double cost = 0,
                    double price = 0, const std::string& branch = "b1") {
    return addBatch(db_, clock_, branch, productId,
                    {.quantity = quantity, .costPrice = cost, .salePrice = price});
  }
  // Writes the quantity directly, which lets a test reach an empty batch that addBatch would
  // refuse.
  void setQuantity(const std::string& batchId, std::int64_t quantity) {
    db_.writeDb("UPDATE batches SET quantity = ? WHERE id = ?", {quantity, batchId});
  }
  // Each sale holds a single cash line at a unit price of 150.
  void sell(const std::string& batchId, std::int64_t quantity, const std::string& at) {
    std::string sale = newId();
    db_.writeDb("INSERT INTO sales (id, created_at, payment_method) VALUES (?, ?, 'cash')",
                {sale, at});
    db_.writeDb("INSERT INTO sale_items (id, sale_id, batch_id, quantity, unit_price) "
                "VALUES (?, ?, ?, ?, 150)",
                {newId(), sale, batchId, quantity});
  }
};

// Zinc totals 4 + 6 = 10, with lowest cost min(120, 90) = 90 and highest price max(200, 260) =
// 260.
TEST_F(InventoryTest, ListsTheBranchsProductsWithTheirTotalsPricesAndLowStockMarks) {
  std::string zinc = product({.genericName = "Zinc", .lowStockThreshold = 8});
  batch(zinc, 4, 120, 200);
  batch(zinc, 6, 90, 260);  // total 10: not low with its own limit of 8
  std::string amoxil = product({.genericName = "Amoxil"});
  setQuantity(batch(amoxil, 3, 50, 75), 0);  // only an empty batch: listed, stock 0, low
  std::string elsewhere = product({.genericName = "Aspirin"});
  batch(elsewhere, 40, 1, 2, "other-branch");
  product({.genericName = "Ibuprofen"});  // no batch: not listed

  InventoryList list = loadInventory(db_, "b1");
  // Aspirin (other branch) and Ibuprofen (no batch) are left out. Amoxil sorts before Zinc.
  ASSERT_EQ(list.products.size(), 2u);
  const Row& first = list.products[0];
  EXPECT_EQ(first["generic_name"], "Amoxil");
  EXPECT_EQ(first["stock_total"], 0);
  EXPECT_EQ(first["is_low_stock"], true);
  EXPECT_EQ(first["lowest_cost"], 50.0);
  EXPECT_EQ(first["highest_price"], 75.0);
  const Row& second = list.products[1];
  EXPECT_EQ(second["stock_total"], 10);
  EXPECT_EQ(second["is_low_stock"], false);
  EXPECT_EQ(second["lowest_cost"], 90.0);
  EXPECT_EQ(second["highest_price"], 260.0);
  EXPECT_EQ(second["low_stock_threshold"], 8);
  // Zinc's two batches count; Amoxil's emptied batch does not.
  EXPECT_EQ(list.batchesInStock, 2);
  EXPECT_TRUE(loadInventory(db_, "unknown").products.empty());
}

// Zinc's two b1 batches get one line each per day for 28 days, 56 lines in all. The newer Amoxil
// sale is left out because its batch belongs to another product.
TEST_F(InventoryTest, TheDetailHoldsTheBranchsBatchesAndTheFiftyNewestSaleLines) {
  std::string zinc = product({.genericName = "Zinc"});
  std::string first = batch(zinc, 100);
  std::string second = batch(zinc, 5);
  batch(zinc, 7, 0, 0, "other-branch");
  std::string other = batch(product({.genericName = "Amoxil"}), 9);
  sell(other, 1, "2025-03-01T10:00:00.000Z");
  for (int day = 1; day <= 28; ++day) {
    char at[32];
    std::snprintf(at, sizeof at, "2025-02-%02dT09:00:00.000Z", day);
    sell(first, 1, at);
    sell(second, 2, at);
  }
  ProductDetail detail = loadProductDetail(db_, "b1", zinc);
  ASSERT_EQ(detail.batches.size(), 2u);
  EXPECT_EQ(detail.batches[0]["id"], first);
  ASSERT_EQ(detail.saleLines.size(), kRecentSaleLines);
  EXPECT_EQ(detail.saleLines.front()["created_at"], "2025-02-28T09:00:00.000Z");
  // The limit of 50 drops the six oldest lines (two per day for the first three days), so the
  // oldest line kept is from the fourth day.
  EXPECT_EQ(detail.saleLines.back()["created_at"], "2025-02-04T09:00:00.000Z");
  EXPECT_EQ(detail.saleLines.front()["payment_method"], "cash");
  // An unknown product has no batches, so the subquery matches no sale lines.
  EXPECT_TRUE(loadProductDetail(db_, "b1", "no-product").saleLines.empty());
}

TEST_F(InventoryTest, TheCatalogueSearchMatchesNamesWhateverTheirCase) {
  product({.genericName = "Paracetamol", .brandName = "Panadol"});
  product({.genericName = "Amoxicillin", .brandName = "Amoxil"});
  product({.genericName = "Ibuprofen"});
  struct Case {
    std::string text;
    std::vector<std::string> names;
  } cases[] = {
      {"PARA", {"Paracetamol"}},
      {"amox", {"Amoxicillin"}},
      {"nadol", {"Paracetamol"}},
      {"Paracetamol ", {}},  // used as typed: the trailing blank must be in the name
      {"  ", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> found;
    for (const Row& row : searchCatalogue(db_, c.text)) found.push_back(row["generic_name"]);
    EXPECT_EQ(found, c.names) << "'" << c.text << "'";
  }
  // The 25 names sort as text, so the limit of 20 keeps "Vitamin 100" to "Vitamin 119".
  for (int i = 0; i < 25; ++i) product({.genericName = "Vitamin " + std::to_string(100 + i)});
  Rows vitamins = searchCatalogue(db_, "vitamin");
  ASSERT_EQ(vitamins.size(), kCatalogueMatches);
  EXPECT_EQ(vitamins.front()["generic_name"], "Vitamin 100");
}

}  // namespace
}  // namespace marovi
