/*
 * Tests for the counter's sale rules: totals, tax rate, receipt numbers, the counter load, code
 * lookup and search, and completing a sale against a real local database. SaleTest seeds two
 * products with one batch each on a fake clock, empties the sync queue and advances one minute, so
 * a sale's queue entries and timestamps are the only new ones. Its snapshot of every table the
 * sale touches is compared before and after to show that a refusal or a failed write leaves
 * nothing. CounterLookupTest builds a CounterStock by hand, with no database, because lookup and
 * search are pure functions of the loaded rows.
 */
#include "core/sell/sale.h"

#include <gtest/gtest.h>

#include "core/base/error.h"
#include "core/stock/catalogue.h"
#include "core/testing/fake_clock.h"
#include "core/testing/temp_dir.h"

namespace marovi {
namespace {

class SaleTest : public ::testing::Test {
 protected:
  testing::TempDir dir_;
  LocalDb db_{dir_.path()};
  SettingsStore settings_{db_};
  testing::FakeClock clock_;
  std::string paracetamol_, amoxil_, batchA_, batchB_;

  void SetUp() override {
    settings_.setSetting("branch_id", "b1");
    paracetamol_ = createProduct(db_, clock_, {.genericName = "Paracetamol", .barcode = "111"});
    amoxil_ = createProduct(db_, clock_, {.genericName = "Amoxil"});
    batchA_ = addBatch(db_, clock_, "b1", paracetamol_,
                       {.quantity = 10, .salePrice = 500, .expiryDate = "2026-01-01"});
    batchB_ = addBatch(db_, clock_, "b1", amoxil_, {.quantity = 5, .salePrice = 200});
    // Setup queues entries for the products and batches; clearing them lets the sale test read the
    // queue as exactly the sale's five entries.
    db_.writeDb("DELETE FROM sync_queue");
    // One minute past the clock's start, so the sale's createdAt and receipt number come out as
    // 2025-01-01T00:01:00.000Z and receiptNumber(1735689660000).
    clock_.advance(60000);
  }

  // Worked totals: 2 × 500 + 1 × 200 = 1200 subtotal, 10% tax = 120, less the 100 discount = 1220,
  // and 1500 tendered gives 280 change.
  SaleRequest twoLines() { return {{{batchA_, 2}, {batchB_, 1}}, "cash", 100, 1500}; }
  Json snapshot() {
    Json all;
    for (const char* table : {"sales", "sale_items", "receipts", "batches", "sync_queue"}) {
      all[table] = db_.queryDb(std::string("SELECT * FROM ") + table + " ORDER BY rowid");
    }
    return all;
  }
  std::int64_t quantity(const std::string& batchId) {
    return db_.queryDb("SELECT quantity FROM batches WHERE id = ?", {batchId}).at(0)["quantity"];
  }
  // Returns the thrown message, or "accepted" when the sale goes through, so refusal cases compare
  // plain strings.
  std::string refusal(const SaleRequest& request,
                      const std::optional<std::string>& operatorId = "op1") {
    try {
      completeSale(db_, clock_, settings_, operatorId, request);
    } catch (const Error& e) {
      return e.what();
    }
    return "accepted";
  }
};

// Each line queues its batch upsert before its item insert, and the sale's own insert comes last,
// after every line.
TEST_F(SaleTest, ATwoLineSaleStoresEverythingAndQueuesBatchItemBatchItemSale) {
  CompletedSale sale = completeSale(db_, clock_, settings_, "op1", twoLines());
  EXPECT_EQ(sale.createdAt, "2025-01-01T00:01:00.000Z");
  EXPECT_EQ(sale.receiptNumber, receiptNumber(1735689660000));
  EXPECT_DOUBLE_EQ(sale.totals.subtotal, 1200);
  EXPECT_DOUBLE_EQ(sale.totals.tax, 120);
  EXPECT_DOUBLE_EQ(sale.totals.total, 1220);
  EXPECT_DOUBLE_EQ(sale.totals.change, 280);

  Row stored = db_.queryDb("SELECT * FROM sales").at(0);
  EXPECT_EQ(stored["id"], sale.saleId);
  EXPECT_EQ(stored["branch_id"], "b1");
  EXPECT_EQ(stored["operator_id"], "op1");
  EXPECT_EQ(stored["tender"], 1500.0);
  EXPECT_EQ(stored["change_due"], 280.0);
  EXPECT_EQ(stored["synced"], 0);
  EXPECT_TRUE(stored["payment_ref"].is_null());
  EXPECT_EQ(db_.queryDb("SELECT sale_id, receipt_number, created_at FROM receipts"),
            (Rows{{{"sale_id", sale.saleId},
                   {"receipt_number", sale.receiptNumber},
                   {"created_at", sale.createdAt}}}));
  EXPECT_EQ(quantity(batchA_), 8);
  EXPECT_EQ(quantity(batchB_), 4);

  Rows queue = db_.queryDb("SELECT table_name, operation, payload FROM sync_queue ORDER BY rowid");
  std::vector<std::string> order;
  for (const Row& entry : queue)
    order.push_back(entry["table_name"].get<std::string>() + ":" +
                    entry["operation"].get<std::string>());
  EXPECT_EQ(order,
            (std::vector<std::string>{"batches:upsert", "sale_items:insert", "batches:upsert",
                                      "sale_items:insert", "sales:insert"}));
  Json batchPayload = Json::parse(queue[0]["payload"].get<std::string>());
  EXPECT_EQ(batchPayload["quantity"], 8);
  EXPECT_EQ(batchPayload["sync_version"], 2);  // stored version plus one
  // The stored row still holds version 1 while the queued payload carries 2.
  EXPECT_EQ(
      db_.queryDb("SELECT sync_version FROM batches WHERE id = ?", {batchA_}).at(0)["sync_version"],
      1);
  Json itemPayload = Json::parse(queue[1]["payload"].get<std::string>());
  EXPECT_EQ(itemPayload["batch_id"], batchA_);
  EXPECT_EQ(itemPayload["unit_price"], 500.0);
  Json salePayload = Json::parse(queue[4]["payload"].get<std::string>());
  EXPECT_EQ(salePayload.size(), 10u);  // no payment_ref, synced, sync_error
  EXPECT_EQ(salePayload["total"], 1220.0);
}

// A trigger raises on the Nth write of the sale (rows and queue entries alike); every one of the
// eleven writes of a two-line sale leaves no trace when it fails, and the twelfth never comes.
TEST_F(SaleTest, AFailureAtAnyWriteLeavesNoTrace) {
  // The fault table counts each write that the triggers see; the write whose count equals failAt
  // raises.
  db_.writeDb("CREATE TABLE fault (written INTEGER, failAt INTEGER)");
  db_.writeDb("INSERT INTO fault VALUES (0, 0)");
  for (const char* table : {"sales", "sale_items", "receipts", "batches", "sync_queue"}) {
    for (const char* event : {"INSERT", "UPDATE"}) {
      db_.writeDb(std::string("CREATE TRIGGER fault_") + table + "_" + event + " AFTER " + event +
                  " ON " + table +
                  " BEGIN UPDATE fault SET written = written + 1; "
                  "SELECT RAISE(ABORT, 'injected fault') FROM fault WHERE written = failAt; END");
    }
  }
  const Json before = snapshot();
  // Eleven writes: the sale row, then for each of the two lines the batch update, its queue entry,
  // the item and its queue entry, then the receipt and the sale's queue entry; each pass resets
  // the count to zero.
  for (int failAt = 1; failAt <= 11; ++failAt) {
    db_.writeDb("UPDATE fault SET written = 0, failAt = ?", {failAt});
    EXPECT_EQ(refusal(twoLines()).rfind("injected fault", 0), 0u) << "write " << failAt;
    EXPECT_EQ(snapshot(), before) << "write " << failAt;
  }
  db_.writeDb("UPDATE fault SET written = 0, failAt = 12");
  EXPECT_EQ(refusal(twoLines()), "accepted");
}

TEST_F(SaleTest, RefusalsWriteNothing) {
  db_.writeDb("UPDATE batches SET quantity = 1 WHERE id = ?", {batchB_});  // a pull lowered it
  // Expires 2025-01-01 and the clock reads 00:01 UTC that day, so the batch is already past
  // expiry.
  std::string expired = addBatch(db_, clock_, "b1", amoxil_,
                                 {.batchNumber = "X9", .quantity = 3, .expiryDate = "2025-01-01"});
  // Cleared so that the baseline snapshot and every refusal's result start from an empty queue.
  db_.writeDb("DELETE FROM sync_queue");
  const Json before = snapshot();
  struct Case {
    const char* what;
    SaleRequest request;
    std::string message;
  } cases[] = {
      {"more than the batch now holds",
       {{{batchB_, 2}}, "cash", 0, 0},
       "Not enough stock of Amoxil: 1 unit left."},
      {"two lines of one batch beyond its stock",
       {{{batchA_, 6}, {batchA_, 5}}, "card", 0, 0},
       "Not enough stock of Paracetamol: 10 units left."},
      {"a batch expired at 00:00 UTC today",
       {{{expired, 1}}, "cash", 0, 0},
       "Amoxil (batch X9) expired on 2025-01-01 and cannot be sold."},
      {"a discount above subtotal plus tax",
       {{{batchA_, 1}}, "cash", 550.01, 0},
       "The discount cannot be larger than the subtotal plus tax."},
      {"an empty cart", {{}, "cash", 0, 0}, "The cart is empty."},
      {"an unknown payment method",
       {{{batchA_, 1}}, "cheque", 0, 0},
       "Unknown payment method: cheque"},
      {"a line of no units", {{{batchA_, 0}}, "cash", 0, 0}, "Quantity must be at least 1."},
      {"a batch that is gone",
       {{{"gone", 1}}, "cash", 0, 0},
       "A batch in the cart no longer exists."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(refusal(c.request), c.message) << c.what;
  }
  // The branch is still linked here, so only the missing operator can cause this refusal.
  EXPECT_EQ(refusal(twoLines(), std::nullopt), kNoOperatorForSaleMessage);
  db_.writeDb("DELETE FROM app_settings WHERE key = 'branch_id'");
  EXPECT_EQ(refusal(twoLines()), kNoBranchForSaleMessage);
  // Eight refused cases and two missing links, and every table still equals the baseline.
  EXPECT_EQ(snapshot(), before);
}

// 500 + 50 tax − 550 discount = 0: the boundary is allowed, and the sold unit still leaves the
// batch.
TEST_F(SaleTest, ADiscountOfExactlySubtotalPlusTaxIsAFreeSale) {
  CompletedSale sale =
      completeSale(db_, clock_, settings_, "op1", {{{batchA_, 1}}, "cash", 550, 0});
  EXPECT_DOUBLE_EQ(sale.totals.total, 0);
  EXPECT_EQ(quantity(batchA_), 9);
}

// First case: 250 × 2 + 500 = 1000, tax 100, less 100 discount = 1000, and 1500 tendered gives 500
// change. With nothing tendered the stored tender falls back to the total; tendering below the
// total stores what was entered and gives no change.
TEST(SaleTotals, FollowTheCounterRules) {
  struct Case {
    const char* what;
    std::vector<PricedLine> lines;
    double rate, discount, tendered;
    double subtotal, tax, total, change, tender;
  } cases[] = {
      {"discount and change", {{250, 2}, {500, 1}}, 10, 100, 1500, 1000, 100, 1000, 500, 1500},
      {"nothing tendered", {{250, 4}}, 10, 100, 0, 1000, 100, 1000, 0, 1000},
      {"tendered below the total", {{1000, 1}}, 10, 0, 800, 1000, 100, 1100, 0, 800},
      {"no tax", {{1.5, 3}}, 0, 0, 0, 4.5, 0, 4.5, 0, 4.5},
  };
  for (const auto& c : cases) {
    SaleTotals t = computeTotals(c.lines, c.rate, c.discount, c.tendered);
    EXPECT_DOUBLE_EQ(t.subtotal, c.subtotal) << c.what;
    EXPECT_DOUBLE_EQ(t.tax, c.tax) << c.what;
    EXPECT_DOUBLE_EQ(t.total, c.total) << c.what;
    EXPECT_DOUBLE_EQ(t.change, c.change) << c.what;
    EXPECT_DOUBLE_EQ(t.tender, c.tender) << c.what;
  }
  // 100 + 10 tax = 110, which is below the 110.5 discount, so the totals are refused.
  EXPECT_THROW(computeTotals({{100, 1}}, 10, 110.5, 0), Error);
}

// Only JSON numbers count: the string "16" falls back to 10, and there is no upper bound, so 150
// is kept.
TEST(SaleTotals, TaxRateIsTheSettingWhenAFiniteNumberOfAtLeastZero) {
  struct Case {
    std::optional<Json> setting;
    double rate;
  } cases[] = {{std::nullopt, 10}, {Json(-5), 10}, {Json("abc"), 10}, {Json("16"), 10},
               {Json(0), 0},       {Json(16), 16}, {Json(7.5), 7.5},  {Json(150), 150}};
  for (const auto& c : cases) {
    EXPECT_EQ(taxRateFrom(c.setting), c.rate) << (c.setting ? c.setting->dump() : "absent");
  }
}

// 35 is the last single base-36 digit, Z, and 36 rolls over to "10".
TEST(SaleTotals, ReceiptNumberIsTheEpochMillisecondsInUpperCaseBase36) {
  EXPECT_EQ(receiptNumber(1736937000000), "RCP-M5XRFYO0");  // 2025-01-15T10:30:00.000Z
  EXPECT_EQ(receiptNumber(35), "RCP-Z");
  EXPECT_EQ(receiptNumber(36), "RCP-10");
}

// The emptied batch drops out because stock must be above 0; the batch on branch b2 stays, dated
// before the clock, so it is marked expired.
TEST_F(SaleTest, TheCounterLoadsSaleableBatchesInInsertionOrderMarkingExpiredOnes) {
  std::string empty = addBatch(db_, clock_, "b1", amoxil_, {.quantity = 1});
  db_.writeDb("UPDATE batches SET quantity = 0 WHERE id = ?", {empty});
  std::string old =
      addBatch(db_, clock_, "b2", amoxil_, {.quantity = 2, .expiryDate = "2024-06-30"});
  settings_.setSetting("tax_rate", 16);
  CounterStock stock = loadCounterStock(db_, settings_, clock_.nowMs());
  ASSERT_EQ(stock.products.size(), 2u);
  EXPECT_EQ(stock.products[0]["generic_name"], "Paracetamol");
  std::vector<std::string> ids;
  for (const Row& batch : stock.batches) ids.push_back(batch["id"]);
  EXPECT_EQ(ids, (std::vector<std::string>{batchA_, batchB_, old}));  // any branch, stock > 0
  EXPECT_EQ(stock.batches[0]["expired"], false);
  EXPECT_EQ(stock.batches[2]["expired"], true);
  EXPECT_EQ(stock.taxRate, 16);
}

// Lookup and search over a loaded counter: products and batches in loaded order.
class CounterLookupTest : public ::testing::Test {
 protected:
  // A null barcode stands for a product with none; the brand is empty unless given.
  static Row product(const std::string& id, const std::string& name, Json barcode,
                     Json brand = "") {
    return {{"id", id}, {"generic_name", name}, {"brand_name", brand}, {"barcode", barcode}};
  }
  static Row batch(const std::string& id, const std::string& productId, Json expiry,
                   bool expired = false) {
    return {{"id", id},
            {"product_id", productId},
            {"quantity", 5},
            {"expiry_date", expiry},
            {"expired", expired}};
  }
  // p1 and p2 share barcode 111 but only p2 has a batch; p3's batches are loaded out of expiry
  // order, with p3-soon last; every batch of p4 is expired; the orphan points at an unloaded
  // product; p5 has no barcode and no stock.
  CounterStock stock_{
      {product("p1", "Paracetamol", "111"), product("p2", "Paracetamol Syrup", "111"),
       product("p3", "Amoxicillin", "222", "Amoxil"), product("p4", "Cetirizine", "333"),
       product("p5", "Zinc", nullptr)},
      {batch("p2-a", "p2", nullptr), batch("p3-old", "p3", "2024-01-01", true),
       batch("p3-late", "p3", "2027-01-01"), batch("p3-none", "p3", nullptr),
       batch("p3-soon", "p3", "2026-01-01"), batch("p4-old", "p4", "2024-01-01", true),
       batch("p4-older", "p4", "2023-01-01", true), batch("orphan", "gone", nullptr)},
      10};

  static std::string found(const std::optional<StockEntry>& entry) {
    return entry ? entry->batch["id"].get<std::string>() : "nothing";
  }
};

// Codes match only a barcode or a batch id exactly, so a product name like "Zinc" finds nothing.
TEST_F(CounterLookupTest, CodesFindTheFirstProductsSoonestUnexpiredBatchOrABatchId) {
  struct Case {
    std::string code, batch;
  } cases[] = {
      {"111", "nothing"},     // the first product with the code has no stock; no batch has it
      {"222", "p3-soon"},     // unexpired batch that expires first, whatever the loaded order
      {"333", "p4-old"},      // every batch expired: the first in loaded order, marked
      {"p3-old", "p3-old"},   // a batch id finds that batch, expired or not
      {"orphan", "nothing"},  // its product is not loaded
      {" 222", "nothing"},    // codes compare untrimmed
      {"  ", "nothing"},     {"Zinc", "nothing"},
  };
  for (const auto& c : cases) EXPECT_EQ(found(lookupCode(stock_, c.code)), c.batch) << c.code;
}

// "  AMOX " is trimmed and lower-cased, so it matches both the generic name Amoxicillin and the
// brand Amoxil; results keep the loaded batch order, not expiry order.
TEST_F(CounterLookupTest, SearchMatchesNameBrandOrBarcodeInStockEntryOrder) {
  auto ids = [](const std::vector<StockEntry>& entries) {
    std::vector<std::string> list;
    for (const auto& entry : entries) list.push_back(entry.batch["id"]);
    return list;
  };
  EXPECT_EQ(ids(searchStock(stock_, "  AMOX ")),
            (std::vector<std::string>{"p3-old", "p3-late", "p3-none", "p3-soon"}));
  EXPECT_EQ(ids(searchStock(stock_, "amoxil", 2)), (std::vector<std::string>{"p3-old", "p3-late"}));
  // "33" is found inside barcode 333; of the eight batches, seven have a loaded product, which
  // gives the count for a blank query.
  EXPECT_EQ(ids(searchStock(stock_, "33")), (std::vector<std::string>{"p4-old", "p4-older"}));
  EXPECT_EQ(searchStock(stock_, "").size(), 7u);  // every entry; the orphan batch is left out
  EXPECT_TRUE(searchStock(stock_, "zinc").empty());
}

// "amox" is no code, so the search picks p3 and then its soonest unexpired batch; "para" stops at
// p1, which has no stock, even though p2 matches too.
TEST_F(CounterLookupTest, EnterInTheSearchTriesTheCodeThenTheFirstMatchingProduct) {
  struct Case {
    std::string query, batch;
  } cases[] = {
      {"p3-late", "p3-late"},  // a batch id
      {"amox", "p3-soon"},     // first matching product, soonest unexpired batch
      {"para", "nothing"},     // the first match, Paracetamol, has no stock
      {"syrup", "p2-a"},      {"   ", "nothing"},
  };
  for (const auto& c : cases) EXPECT_EQ(found(pickFromSearch(stock_, c.query)), c.batch) << c.query;
}

}  // namespace
}  // namespace marovi
