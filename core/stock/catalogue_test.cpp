/*
 * Checks the catalogue's writes and pure rules against a fresh local database and a fake clock.
 * The write tests call createProduct, updateProduct, addBatch and setBatchQuantity, then compare
 * the stored row with the sync_queue entry that the write added. The rule tests call stockTotal,
 * isLowStock, daysToExpiry, isPastExpiry, the category and formulation lists, and the cloud-row
 * mappers directly on hand-built rows. Queue counts after each refused write show that a failed
 * call queues nothing.
 */
#include "core/stock/catalogue.h"

#include <gtest/gtest.h>

#include "core/base/error.h"
#include "core/testing/fake_clock.h"
#include "core/testing/temp_dir.h"

namespace marovi {
namespace {

// One hour in milliseconds (60 × 60 × 1000); the expiry cases measure distances from kJan10 in
// these units.
constexpr std::int64_t kHourMs = 3600000;
// One day is 86,400,000 ms, the unit in which daysToExpiry counts.
constexpr std::int64_t kDayMs = 24 * kHourMs;
constexpr std::int64_t kJan10 = 1736467200000;  // 2025-01-10T00:00:00.000Z

// Each test gets its own temporary directory and database, so queue counts start at zero. dir_ is
// declared before db_, so the directory exists when db_ opens on its path.
class CatalogueTest : public ::testing::Test {
 protected:
  testing::TempDir dir_;
  LocalDb db_{dir_.path()};
  testing::FakeClock clock_;

  // Ordering by rowid gives insertion order, so entries[0] is the earliest write and entries[1]
  // the next.
  Rows queue() {
    return db_.queryDb(
        "SELECT table_name, row_id, operation, payload FROM sync_queue ORDER BY rowid");
  }
  // The payload is stored as JSON text and parsed back here, so comparisons are on values rather
  // than on formatting.
  Json payload(const Row& entry) { return Json::parse(entry["payload"].get<std::string>()); }
  Row product(const std::string& id) {
    return db_.queryDb("SELECT * FROM products WHERE id = ?", {id}).at(0);
  }
};

// The form's text fields are trimmed, the flag becomes 1, and the empty expiry and zero cost price
// become null. A zero low-stock threshold becomes 10, the notify threshold defaults to 5, and
// updated_at is the fake clock's starting instant.
TEST_F(CatalogueTest, CreateProductNormalisesTheFormAndQueuesAllThirteenColumns) {
  std::string id = createProduct(db_, clock_,
                                 {.genericName = "  Paracetamol ",
                                  .brandName = " Panadol ",
                                  .category = "Analgesics",
                                  .formulation = "Tablet",
                                  .requiresPrescription = true,
                                  .barcode = " 6001 ",
                                  .defaultExpiry = "",
                                  .defaultCostPrice = 0,
                                  .defaultSalePrice = 500,
                                  .lowStockThreshold = 0});
  // The same object is compared with the stored row and the queued payload, so the insert queues
  // every one of the thirteen columns exactly as stored.
  Json expected = {{"id", id},
                   {"generic_name", "Paracetamol"},
                   {"brand_name", "Panadol"},
                   {"category", "Analgesics"},
                   {"formulation", "Tablet"},
                   {"requires_prescription", 1},
                   {"barcode", "6001"},
                   {"default_expiry", nullptr},
                   {"default_cost_price", nullptr},
                   {"default_sale_price", 500.0},
                   {"low_stock_threshold", 10},
                   {"notify_threshold", 5},
                   {"updated_at", "2025-01-01T00:00:00.000Z"}};
  EXPECT_EQ(product(id), expected);
  auto entries = queue();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["table_name"], "products");
  EXPECT_EQ(entries[0]["operation"], "insert");
  EXPECT_EQ(payload(entries[0]), expected);

  // "Add Stock" with a new product: nothing but the name entered.
  std::string bare = createProduct(db_, clock_, {.genericName = "Amoxicillin"});
  // A bare product keeps empty strings for brand and category but null for formulation and
  // barcode, so the two kinds of field are normalised differently.
  Row stored = product(bare);
  EXPECT_EQ(stored["brand_name"], "");
  EXPECT_EQ(stored["category"], "");
  EXPECT_TRUE(stored["formulation"].is_null());
  EXPECT_TRUE(stored["barcode"].is_null());
  EXPECT_EQ(stored["requires_prescription"], 0);

  // A name that is blank after trimming is refused. The count of 2 shows that the refused call
  // queued nothing.
  EXPECT_THROW(createProduct(db_, clock_, {.genericName = "   "}), Error);
  EXPECT_EQ(queue().size(), 2u);
}

TEST_F(CatalogueTest, UpdateProductRewritesEditableColumnsAndQueuesTheStoredRow) {
  // The threshold of 8 is set here only so that the update, which omits it, can show the value
  // going back to the default.
  std::string id =
      createProduct(db_, clock_, {.genericName = "Paracetamol", .lowStockThreshold = 8});
  // One second forward makes the update's updated_at differ from the insert's by exactly one
  // second.
  clock_.advance(1000);
  updateProduct(db_, clock_, id, {.genericName = "Paracetamol 500", .notifyThreshold = 3});
  Row stored = product(id);
  EXPECT_EQ(stored["generic_name"], "Paracetamol 500");
  EXPECT_EQ(stored["low_stock_threshold"], 10);  // the form's empty field means the default
  EXPECT_EQ(stored["notify_threshold"], 3);
  EXPECT_EQ(stored["updated_at"], "2025-01-01T00:00:01.000Z");
  auto entries = queue();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1]["operation"], "update");
  // The update queues the whole stored row, not just the columns that changed.
  EXPECT_EQ(payload(entries[1]), stored);

  // An unknown id throws, and the queue still holds only the insert and the first update.
  EXPECT_THROW(updateProduct(db_, clock_, "missing", {.genericName = "Ghost"}), Error);
  EXPECT_EQ(queue().size(), 2u);
}

TEST_F(CatalogueTest, BatchesAreQueuedWithTheirVersionOnInsertAndWithoutItOnAdjustment) {
  std::string productId = createProduct(db_, clock_, {.genericName = "Paracetamol"});
  std::string id = addBatch(db_, clock_, "b1", productId,
                            {.batchNumber = " L-1 ",
                             .quantity = 12,
                             .costPrice = 100,
                             .salePrice = 250,
                             .expiryDate = "2026-03-01"});
  // The batch number is trimmed, prices come back as reals, and a new batch starts at sync_version
  // 1.
  Json inserted = {{"id", id},
                   {"branch_id", "b1"},
                   {"product_id", productId},
                   {"batch_number", "L-1"},
                   {"quantity", 12},
                   {"cost_price", 100.0},
                   {"sale_price", 250.0},
                   {"expiry_date", "2026-03-01"},
                   {"sync_version", 1},
                   {"updated_at", "2025-01-01T00:00:00.000Z"}};
  // Index 1, because the product insert took index 0.
  EXPECT_EQ(payload(queue().at(1)), inserted);
  EXPECT_EQ(queue().at(1)["operation"], "insert");

  // Five seconds forward, so the adjustment is stamped five seconds after the start.
  clock_.advance(5000);
  setBatchQuantity(db_, clock_, id, 7, "linked");
  Row stored = db_.queryDb("SELECT * FROM batches WHERE id = ?", {id}).at(0);
  EXPECT_EQ(stored["quantity"], 7);
  EXPECT_EQ(stored["branch_id"], "b1");  // only quantity and time change locally
  // The adjustment payload omits sync_version and carries the branch id passed to setBatchQuantity
  // ("linked"). The stored row keeps "b1".
  Json adjusted = inserted;
  adjusted.erase("sync_version");
  adjusted["quantity"] = 7;
  adjusted["branch_id"] = "linked";
  adjusted["updated_at"] = "2025-01-01T00:00:05.000Z";
  EXPECT_EQ(queue().at(2)["operation"], "update");
  EXPECT_EQ(payload(queue().at(2)), adjusted);

  // A negative quantity, an unknown batch and a zero quantity on insert are each refused, and the
  // queue stays at three entries.
  EXPECT_THROW(setBatchQuantity(db_, clock_, id, -1, "linked"), Error);
  EXPECT_THROW(setBatchQuantity(db_, clock_, "missing", 1, "linked"), Error);
  EXPECT_THROW(addBatch(db_, clock_, "b1", productId, {.quantity = 0}), Error);
  EXPECT_EQ(queue().size(), 3u);
}

// A trigger refuses the queue entry: the row write goes back with it.
TEST_F(CatalogueTest, AChangeAndItsQueueEntryAreOneUnit) {
  std::string productId = createProduct(db_, clock_, {.genericName = "Paracetamol"});
  std::string batchId = addBatch(db_, clock_, "b1", productId, {.quantity = 5});
  // The trigger aborts every insert into sync_queue, so each call below fails at its queue step
  // after its row write. Any std::exception is accepted.
  db_.writeDb(
      "CREATE TRIGGER queue_down BEFORE INSERT ON sync_queue BEGIN "
      "SELECT RAISE(ABORT, 'queue is down'); END");
  EXPECT_THROW(createProduct(db_, clock_, {.genericName = "Ibuprofen"}), std::exception);
  EXPECT_THROW(updateProduct(db_, clock_, productId, {.genericName = "Renamed"}), std::exception);
  EXPECT_THROW(addBatch(db_, clock_, "b1", productId, {.quantity = 3}), std::exception);
  EXPECT_THROW(setBatchQuantity(db_, clock_, batchId, 1, "b1"), std::exception);
  // The name and quantity are unchanged, so each row write was undone along with its refused queue
  // entry.
  EXPECT_EQ(db_.queryDb("SELECT generic_name FROM products"),
            (Rows{{{"generic_name", "Paracetamol"}}}));
  EXPECT_EQ(db_.queryDb("SELECT quantity FROM batches"), (Rows{{{"quantity", 5}}}));
}

TEST_F(CatalogueTest, BranchStockListsOnlyProductsWithBatchesOfTheBranch) {
  std::string zinc = createProduct(db_, clock_, {.genericName = "Zinc"});
  std::string amox = createProduct(db_, clock_, {.genericName = "Amoxicillin"});
  std::string none = createProduct(db_, clock_, {.genericName = "Brufen"});
  std::string other = createProduct(db_, clock_, {.genericName = "Cetirizine"});
  addBatch(db_, clock_, "b1", zinc, {.quantity = 1});
  addBatch(db_, clock_, "b1", amox, {.quantity = 2});
  addBatch(db_, clock_, "b1", zinc, {.quantity = 3});
  addBatch(db_, clock_, "b2", other, {.quantity = 4});
  // Zinc gets two b1 batches, Amoxicillin one, Cetirizine one in b2 only, and Brufen none.
  BranchStock stock = loadBranchStock(db_, "b1");
  auto names = [](const Rows& rows) {
    std::vector<std::string> list;
    for (const Row& row : rows) list.push_back(row["generic_name"]);
    return list;
  };
  // listedProducts holds only b1's products, by name, with Zinc listed once despite its two
  // batches. catalogue holds every product, including Brufen and Cetirizine.
  EXPECT_EQ(names(stock.listedProducts), (std::vector<std::string>{"Amoxicillin", "Zinc"}));
  EXPECT_EQ(names(stock.catalogue),
            (std::vector<std::string>{"Amoxicillin", "Brufen", "Cetirizine", "Zinc"}));
  // Only b1's three batches, with Cetirizine's b2 batch left out.
  ASSERT_EQ(stock.batches.size(), 3u);
  EXPECT_EQ(stock.batches[0]["quantity"], 1);  // insertion order
  // Zinc's two b1 batches give 1 + 3 = 4; a product with no batch totals 0.
  EXPECT_EQ(stockTotal(zinc, stock.batches), 4);
  EXPECT_EQ(stockTotal(none, stock.batches), 0);
}

TEST(CatalogueRules, StockTotalCountsMissingQuantitiesAsZero) {
  Rows batches = {{{"product_id", "p"}, {"quantity", 4}},
                  {{"product_id", "p"}, {"quantity", 6}},
                  {{"product_id", "p"}, {"quantity", nullptr}},
                  {{"product_id", "q"}, {"quantity", 9}}};
  // For "p", 4 + 6 + 0 for the null quantity gives 10. The "q" batch is skipped, and an unknown id
  // sums to 0.
  EXPECT_EQ(stockTotal("p", batches), 10);
  EXPECT_EQ(stockTotal("r", batches), 0);
}

// Stock is low at or below the threshold: with 8, a total of 8 is low and 10 is not. A zero or
// null threshold means 10, so 10 is low and 11 is not. A total of 0 against 10 is low.
TEST(CatalogueRules, LowStockUsesTheProductsThresholdWithTenForZeroOrMissing) {
  struct Case {
    Json threshold;
    std::int64_t total;
    bool low;
  } cases[] = {{8, 10, false},      {8, 8, true},  {0, 10, true}, {0, 11, false},
               {nullptr, 10, true}, {10, 0, true}, {3, 4, false}};
  for (const auto& c : cases) {
    Row product = {{"low_stock_threshold", c.threshold}};
    // On failure, the threshold and total are printed so the failing case can be identified.
    EXPECT_EQ(isLowStock(product, c.total), c.low) << c.threshold << " / " << c.total;
  }
}

// The expiry day's instant is its midnight UTC, kJan10 here. The cases fit rounding the remaining
// time over a day upward: one day plus 1 ms before gives 2, and exactly one day after gives -1.
// Null, empty or non-ISO text gives no count and is never past.
TEST(CatalogueRules, DaysToExpiryCountsAnyPartOfADayAsAWholeDay) {
  struct Case {
    Json expiry;
    std::int64_t now;
    std::optional<std::int64_t> days;
    bool past;
  } cases[] = {
      {"2025-01-10", kJan10 - kHourMs, 1, false},  // an hour before its instant
      {"2025-01-10", kJan10 - kDayMs, 1, false},   // exactly one day before
      {"2025-01-10", kJan10 - kDayMs - 1, 2, false},
      {"2025-01-10", kJan10, 0, true},               // from the instant on it is past expiry
      {"2025-01-10", kJan10 + kDayMs - 1, 0, true},  // under 24 hours after: 0 days left
      {"2025-01-10", kJan10 + kDayMs, -1, true},     // 24 hours after: expired
      {"2024-12-31", kJan10, -10, true},
      {"2025-02-09", kJan10, 30, false},
      {nullptr, kJan10, std::nullopt, false},
      {"", kJan10, std::nullopt, false},
      {"10/01/2025", kJan10, std::nullopt, false},
  };
  // Each case checks both functions, so a date that yields no count must also not be past expiry.
  for (const auto& c : cases) {
    EXPECT_EQ(daysToExpiry(c.expiry, c.now), c.days) << c.expiry << " at " << c.now;
    EXPECT_EQ(isPastExpiry(c.expiry, c.now), c.past) << c.expiry << " at " << c.now;
  }
}

// The tests pin positions in the lists, so reordering or inserting entries breaks them. Index 12
// is the thirteenth category.
TEST(CatalogueRules, TheListsHoldTheirTextsInOrder) {
  EXPECT_EQ(kProductCategories.front(), "Analgesics");
  EXPECT_EQ(kProductCategories[12], "Vitamins & Supplements");
  EXPECT_EQ(kProductFormulations[8], "Suppository");
  EXPECT_EQ(kProductFormulations.back(), "Other");
}

// A null brand and a missing category become empty strings, true becomes 1, and a missing barcode
// becomes null. The thresholds are left out so an upsert does not overwrite the local values.
TEST(CatalogueRules, CloudRowsMapOntoLocalRows) {
  Json product = productFromCloud({{"id", "p1"},
                                   {"generic_name", "Zinc"},
                                   {"brand_name", nullptr},
                                   {"requires_prescription", true},
                                   {"low_stock_threshold", 3},
                                   {"updated_at", "2025-01-02T00:00:00Z"}});
  EXPECT_EQ(product["brand_name"], "");
  EXPECT_EQ(product["category"], "");
  EXPECT_EQ(product["requires_prescription"], 1);
  EXPECT_TRUE(product["barcode"].is_null());
  EXPECT_FALSE(product.contains("low_stock_threshold"));  // local thresholds are kept
  EXPECT_FALSE(product.contains("notify_threshold"));

  // A null or missing quantity and missing prices become 0, and a missing sync_version becomes 1.
  Json batch = batchFromCloud({{"id", "x"}, {"product_id", "p1"}, {"quantity", nullptr}});
  EXPECT_EQ(batch["quantity"], 0);
  EXPECT_EQ(batch["cost_price"], 0);
  EXPECT_EQ(batch["sale_price"], 0);
  EXPECT_EQ(batch["sync_version"], 1);
  EXPECT_TRUE(batch["expiry_date"].is_null());
  // A sync_version sent by the cloud is kept as given.
  EXPECT_EQ(batchFromCloud({{"id", "x"}, {"sync_version", 4}})["sync_version"], 4);
}

}  // namespace
}  // namespace marovi
