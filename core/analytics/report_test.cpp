/*
 * Tests computeReport and the CSV export against a fresh temporary database for each test. Helpers
 * insert products, batches, sales, items and expenses, and a fake clock pinned at midnight UTC
 * supplies nowMs. fillBranch builds a small branch whose figures are traced by hand in the tests.
 * Other tests build their own rows to isolate tie order, expiry boundaries and money formatting.
 */
#include "core/analytics/report.h"

#include <gtest/gtest.h>

#include "core/analytics/expenses.h"
#include "core/analytics/report_csv.h"
#include "core/testing/fake_clock.h"
#include "core/testing/temp_dir.h"

namespace marovi {
namespace {

using nlohmann::json;

constexpr std::int64_t kJan15Ms = 1736899200000;  // 2025-01-15T00:00:00.000Z
constexpr std::int64_t kDayMs = 86400000;

// Members are built in declaration order, so the temporary directory exists before LocalDb opens
// in it.
class ReportTest : public ::testing::Test {
 protected:
  testing::TempDir dir_;
  LocalDb db_{dir_.path()};
  testing::FakeClock clock_{kJan15Ms};

  // Brand, category and cost take JSON so that a test can store null and exercise the SQL
  // fallbacks.
  void product(const std::string& id, const std::string& name, json brand, json category,
               json defaultCost) {
    db_.writeDb(
        "INSERT INTO products (id, generic_name, brand_name, category, default_cost_price) "
        "VALUES (?,?,?,?,?)",
        {id, name, brand, category, defaultCost});
  }
  // Cost and expiry may be null. The report then uses the product's default cost for the cost of
  // goods and leaves the batch out of the expiry classes.
  void batch(const std::string& id, const std::string& productId, json number, int quantity,
             json cost, double sale, json expiry) {
    db_.writeDb(
        "INSERT INTO batches (id, product_id, batch_number, quantity, cost_price, sale_price, "
        "expiry_date) VALUES (?,?,?,?,?,?,?)",
        {id, productId, number, quantity, cost, sale, expiry});
  }
  void sale(const std::string& id, const std::string& createdAt, json method, double total,
            double tax = 0, double discount = 0) {
    db_.writeDb(
        "INSERT INTO sales (id, total, tax, discount, payment_method, created_at) "
        "VALUES (?,?,?,?,?,?)",
        {id, total, tax, discount, method, createdAt});
  }
  // Each item gets a fresh id from newId, so the same batch can appear several times in one sale.
  void item(const std::string& saleId, const std::string& batchId, int quantity, double price) {
    db_.writeDb(
        "INSERT INTO sale_items (id, sale_id, batch_id, quantity, unit_price) VALUES (?,?,?,?,?)",
        {newId(), saleId, batchId, quantity, price});
  }
  // The expense date and creation stamp are both stored. The order of expenseRows comes from
  // expensesBetween, not from this helper.
  void expense(const std::string& category, double amount, const std::string& date,
               const std::string& createdAt) {
    db_.writeDb(
        "INSERT INTO expenses (id, category, amount, expense_date, created_at) VALUES (?,?,?,?,?)",
        {newId(), category, amount, date, createdAt});
  }

  // A small branch worked out by hand: period 2025-01-10 .. 2025-01-14, now 2025-01-15 00:00 UTC.
  void fillBranch() {
    product("pA", "Paracetamol", "Panadol", "Analgesics", 50);
    product("pB", "Amoxicillin", nullptr, "", nullptr);
    product("pC", "Paracetamol", "Calpol", "Analgesics", 900);  // same generic name as pA
    product("pD", "Syrup \"Kids\", sweet", "", "Other", nullptr);
    // In stockDetails this batch shows costPrice 0 and totalCostValue 0, because only the cost of
    // goods falls back to the product's default cost.
    batch("bA1", "pA", "PA-1", 5, nullptr, 100, "2025-02-04");  // no cost: product's 50
    // Quantity 0 makes its product out of stock. With no batch number, the batch number shown is
    // the id's first eight characters, "bB1-0000".
    batch("bB1-0000-long", "pB", nullptr, 0, 200, 300, "2025-01-14");
    batch("bC1", "pC", "C1", 1000, 1250, 1500, nullptr);
    // The batch number "=D1" starts like a formula, so the CSV writes it as '=D1.
    batch("bD1", "pD", "=D1", 8, 10, 20, "2025-01-15");
    // The product pGone has no row, so the batch shows as Unknown Product in details and Unknown
    // in the low-stock list.
    batch("bX-123456789", "pGone", nullptr, 3, 1, 0, nullptr);

    sale("s1", "2025-01-14T23:59:59.999Z", "cash", 1000, 100, 10);  // last instant of `to`
    item("s1", "bA1", 2, 100);
    item("s1", "bC1", 1, 500);
    item("s1", "bGone", 4, 50);  // batch no longer stored: costs 0, no name
    sale("s2", "2025-01-10T00:00:00.000Z", "mobile_money", 400);  // first instant of `from`
    item("s2", "bC1", 2, 150);
    item("s2", "bB1-0000-long", 1, 100);
    // A sale without items adds to revenue and to the chart but not to any product list.
    sale("s5", "2025-01-12T10:00:00.000Z", nullptr, 0.5);  // no items, no method
    sale("s3", "2025-01-09T23:59:59.999Z", "cash", 99999);  // the day before
    item("s3", "bC1", 9, 9);
    sale("s4", "2025-01-15T00:00:00.000Z", "cash", 77777);  // the day after

    expense("rent", 300, "2025-01-11", "2025-01-11T08:00:00.000Z");
    // Lower-cased to utilities before grouping, and shown as UTILITIES.
    expense("Utilities", 50, "2025-01-14", "2025-01-14T08:00:00.000Z");
    expense("rent", 100, "2025-01-15", "2025-01-15T08:00:00.000Z");  // outside
  }
};

TEST_F(ReportTest, SalesFiguresCountEachSaleOfThePeriodOnce) {
  fillBranch();
  json sales = computeReport(db_, "2025-01-10", "2025-01-14", clock_.nowMs())["sales"];
  // Only s1, s2 and s5 are in the period: 1000 + 400 + 0.5 = 1400.5.
  EXPECT_DOUBLE_EQ(sales["totalRevenue"], 1400.5);
  EXPECT_EQ(sales["totalSales"], 3);
  EXPECT_DOUBLE_EQ(sales["avgTransaction"], 1400.5 / 3);
  EXPECT_DOUBLE_EQ(sales["totalTax"], 100);
  EXPECT_DOUBLE_EQ(sales["totalDiscount"], 10);
  // In the order the methods first occur among the newest-first sales.
  EXPECT_EQ(sales["byPaymentMethod"], json::parse(R"([{"name":"CASH","value":1000.0},
      {"name":"UNKNOWN","value":0.5},{"name":"MOBILE MONEY","value":400.0}])"));
  // Each day with sales gets one entry, oldest first, and 01-12 holds only the itemless s5.
  EXPECT_EQ(sales["chartData"], json::parse(R"([{"label":"01-10","revenue":400.0,"sales":1},
      {"label":"01-12","revenue":0.5,"sales":1},{"label":"01-14","revenue":1000.0,"sales":1}])"));
}

TEST_F(ReportTest, FinanceFiguresCostItemsAndGoNegative) {
  fillBranch();
  json finance = computeReport(db_, "2025-01-10", "2025-01-14", clock_.nowMs())["finance"];
  // s1: 2 x 50 (product's cost) + 1 x 1250 + 4 x 0 (batch gone); s2: 2 x 1250 + 1 x 200.
  EXPECT_DOUBLE_EQ(finance["cogs"], 4050);
  EXPECT_DOUBLE_EQ(finance["revenue"], 1400.5);
  // 1400.5 - 4050.
  EXPECT_DOUBLE_EQ(finance["grossProfit"], -2649.5);
  EXPECT_DOUBLE_EQ(finance["expenses"], 350);
  EXPECT_DOUBLE_EQ(finance["netProfit"], -2999.5);
  EXPECT_DOUBLE_EQ(finance["margin"], -2999.5 / 1400.5 * 100);
  EXPECT_EQ(finance["expensesByCategory"],
            json::parse(R"([{"name":"RENT","value":300.0},{"name":"UTILITIES","value":50.0}])"));
  ASSERT_EQ(finance["expenseRows"].size(), 2u);
  EXPECT_EQ(finance["expenseRows"][0]["expense_date"], "2025-01-14");  // newest date first
}

TEST_F(ReportTest, TopProductsMergeAGenericNameAndLeaveOutUnknownItems) {
  fillBranch();
  json products = computeReport(db_, "2025-01-10", "2025-01-14", clock_.nowMs())["products"];
  // Paracetamol merges pA and pC: s1 gives 2×100 + 1×500 and s2 gives 2×150, a revenue of 1000
  // from 5 units. The bGone item (4 units) has no product, so it is left out.
  EXPECT_EQ(products["topByRevenue"], json::parse(R"([{"name":"Paracetamol","revenue":1000.0},
      {"name":"Amoxicillin","revenue":100.0}])"));
  EXPECT_EQ(products["topByQuantity"], json::parse(R"([{"name":"Paracetamol","quantity":5},
      {"name":"Amoxicillin","quantity":1}])"));
}

// All three have revenue 10. Gamma and Beta come from the newest sale, Gamma first because its
// item has the lower rowid, and Alpha comes from the older sale.
TEST_F(ReportTest, TopProductTiesKeepTheOrderOfFirstOccurrenceAmongNewestSales) {
  product("pA", "Alpha", "", "", nullptr);
  product("pB", "Beta", "", "", nullptr);
  product("pC", "Gamma", "", "", nullptr);
  batch("bA", "pA", nullptr, 1, 1, 1, nullptr);
  batch("bB", "pB", nullptr, 1, 1, 1, nullptr);
  batch("bC", "pC", nullptr, 1, 1, 1, nullptr);
  sale("old", "2025-01-10T08:00:00.000Z", "cash", 30);
  item("old", "bA", 1, 10);
  sale("new", "2025-01-11T08:00:00.000Z", "cash", 20);
  item("new", "bC", 1, 10);
  item("new", "bB", 1, 10);
  json products = computeReport(db_, "2025-01-10", "2025-01-11", clock_.nowMs())["products"];
  EXPECT_EQ(products["topByRevenue"][0]["name"], "Gamma");
  EXPECT_EQ(products["topByRevenue"][1]["name"], "Beta");
  EXPECT_EQ(products["topByRevenue"][2]["name"], "Alpha");
}

TEST_F(ReportTest, InventoryFiguresReadEveryBatch) {
  fillBranch();
  json inventory = computeReport(db_, "2025-01-10", "2025-01-14", clock_.nowMs())["inventory"];
  EXPECT_EQ(inventory["totalProducts"], 4);
  EXPECT_EQ(inventory["totalBatches"], 5);
  // 5×0 + 0×200 + 1000×1250 + 8×10 + 3×1 = 1,250,083.
  EXPECT_DOUBLE_EQ(inventory["totalStockValue"], 1250083);
  // Stock is summed per product id, not per generic name, so Paracetamol shows pA's 5. pC's 1000
  // is above the limit, and pB's 0 counts as out of stock instead.
  EXPECT_EQ(inventory["lowStockItems"], json::parse(R"([{"name":"Paracetamol","stock":5},
      {"name":"Syrup \"Kids\", sweet","stock":8},{"name":"Unknown","stock":3}])"));
  EXPECT_EQ(inventory["outOfStock"], 1);
  json details = inventory["stockDetails"];
  ASSERT_EQ(details.size(), 5u);
  EXPECT_EQ(details[1]["batchNumber"], "bB1-0000");  // no number: the id's first 8 characters
  EXPECT_EQ(details[1]["category"], "General");
  EXPECT_EQ(details[4]["productName"], "Unknown Product");
  EXPECT_DOUBLE_EQ(details[2]["totalCostValue"], 1250000);
  EXPECT_TRUE(details[2]["expiryDate"].is_null());
}

TEST_F(ReportTest, AnInvertedOrEmptyPeriodGivesZeros) {
  fillBranch();
  json report = computeReport(db_, "2025-01-14", "2025-01-10", clock_.nowMs());
  EXPECT_EQ(report["sales"]["totalSales"], 0);
  EXPECT_DOUBLE_EQ(report["sales"]["avgTransaction"], 0);
  EXPECT_DOUBLE_EQ(report["finance"]["margin"], 0);
  EXPECT_DOUBLE_EQ(report["finance"]["expenses"], 0);
  EXPECT_TRUE(report["sales"]["chartData"].empty());
  EXPECT_EQ(report["inventory"]["totalBatches"], 5);  // stock does not depend on the period
}

TEST_F(ReportTest, ExpiryClassesFollowDaysToExpiryAroundMidnightUtc) {
  product("p", "Zinc", "", "", nullptr);
  struct Case {
    const char* expiry;
    int quantity;
  };
  // The dates sit on each class edge as seen from midnight 01-15: -1, 0, 7, 8, 30, 31, 90, 91 and
  // 120 days. The 0-quantity batch checks that stock does not matter.
  const Case batches[] = {{"2025-01-14", 1}, {"2025-01-15", 0}, {"2025-01-22", 2},
                          {"2025-01-23", 3}, {"2025-02-14", 4}, {"2025-02-15", 5},
                          {"2025-04-15", 6}, {"2025-04-16", 7}, {"2025-05-15", 8}};
  int n = 0;
  for (const Case& c : batches) batch("b" + std::to_string(n++), "p", nullptr, c.quantity, 1, 1, c.expiry);

  struct Expect {
    std::int64_t nowMs;
    int expired, within7, within30, within90;
  };
  // At midnight 01-15 the batch of 01-15 has 0 days left and 01-14 is expired; one millisecond
  // earlier 01-14 still has 0, 01-22 has 8 (30-day class) and 04-15 has 91 (no class).
  const Expect expectations[] = {{kJan15Ms, 1, 2, 2, 2}, {kJan15Ms - 1, 0, 2, 2, 2},
                                 {kJan15Ms + kDayMs - 1, 1, 2, 2, 2}};
  for (const Expect& e : expectations) {
    json expiry = computeReport(db_, "2025-01-01", "2025-01-31", e.nowMs)["expiry"];
    SCOPED_TRACE(e.nowMs);
    EXPECT_EQ(expiry["expired"], e.expired);
    EXPECT_EQ(expiry["expiring7days"], e.within7);
    EXPECT_EQ(expiry["expiring30days"], e.within30);
    EXPECT_EQ(expiry["expiring90days"], e.within90);
  }
  // Only the 0–7 class is listed, fewest days left first.
  json list = computeReport(db_, "2025-01-01", "2025-01-31", kJan15Ms)["expiry"]["expiringList"];
  EXPECT_EQ(list, json::parse(R"([
      {"name":"Zinc","batchId":"b1","expiry":"2025-01-15","stock":0,"daysLeft":0},
      {"name":"Zinc","batchId":"b2","expiry":"2025-01-22","stock":2,"daysLeft":7}])"));
}

// Also traced by hand: the average 466.8333… is rounded to three digits. In the expiry counts, bA1
// with 20 days left is the one batch in the 30-day class.
TEST_F(ReportTest, CsvOfTheBranchByteForByte) {
  fillBranch();
  json report = computeReport(db_, "2025-01-10", "2025-01-14", clock_.nowMs());
  std::string csv =
      reportCsv(report, "2025-01-10", "2025-01-14", "Kariakoo", "Marovi Central", NumberForm{});
  EXPECT_EQ(csv,
            "Branch Report: Kariakoo (Marovi Central)\n"
            "Period: 2025-01-10 to 2025-01-14\n"
            "\n"
            "=== SALES SUMMARY ===\n"
            "Total Revenue,\"TZS 1,400.5\"\n"
            "Total Transactions,3\n"
            "Average Transaction,\"TZS 466.833\"\n"
            "Tax,\"TZS 100\"\n"
            "Discount,\"TZS 10\"\n"
            "\n"
            "=== INVENTORY SUMMARY ===\n"
            "Total Products,4\n"
            "Total Batches,5\n"
            "Stock Value,\"TZS 1,250,083\"\n"
            "Out of Stock,1\n"
            "\n"
            "=== STOCK DETAILS BREAKDOWN ===\n"
            "Product,Brand,Category,Batch Number,Quantity,Cost Price (TZS),Sale Price (TZS),"
            "Total Cost Value (TZS),Expiry\n"
            "\"Paracetamol\",\"Panadol\",\"Analgesics\",\"PA-1\",5,0,100,0,\"2025-02-04\"\n"
            "\"Amoxicillin\",\"\",\"General\",\"bB1-0000\",0,200,300,0,\"2025-01-14\"\n"
            "\"Paracetamol\",\"Calpol\",\"Analgesics\",\"C1\",1000,1250,1500,1250000,\"N/A\"\n"
            "\"Syrup \"\"Kids\"\", sweet\",\"\",\"Other\",\"'=D1\",8,10,20,80,\"2025-01-15\"\n"
            "\"Unknown Product\",\"\",\"General\",\"bX-12345\",3,1,0,3,\"N/A\"\n"
            "\n"
            "=== EXPIRY ===\n"
            "Expired,1\n"
            "Expiring within 7 days,1\n"
            "Expiring within 30 days,1\n"
            "Expiring within 90 days,0\n"
            "\n"
            "Date,Revenue (TZS),Transactions\n"
            "01-10,\"TZS 400\",1\n"
            "01-12,\"TZS 0.5\",1\n"
            "01-14,\"TZS 1,000\",1");
  EXPECT_EQ(reportCsvFileName("2025-01-01", "2025-01-31"), "branch-report-2025-01-01-2025-01-31.csv");
}

TEST(ReportCsvTest, MoneyFollowsTheNumberForm) {
  struct Case {
    double amount;
    NumberForm form;
    const char* text;
  };
  // 1234.5678 rounds to 1234.568 and is written with swapped marks. The no-break-space case checks
  // a multi-byte grouping mark. 0.0004 rounds to zero.
  const Case cases[] = {
      {1250000, {",", "."}, "TZS 1,250,000"},   {1234.5678, {".", ","}, "TZS 1.234,568"},
      {-2999.5, {",", "."}, "TZS -2,999.5"},    {999, {",", "."}, "TZS 999"},
      {1234567.1, {"\u00a0", ","}, "TZS 1\u00a0234\u00a0567,1"}, {0.0004, {",", "."}, "TZS 0"},
      {-0.0001, {",", "."}, "TZS 0"},
  };
  for (const Case& c : cases) EXPECT_EQ(moneyText(c.amount, c.form), c.text) << c.amount;
}

TEST(ReportCsvTest, FormulaLikeTextsAreNeutralised) {
  // A minimal record: expiry is empty, so every expiry count is written 0.
  json report = json::parse(R"json({"sales":{"chartData":[]},"expiry":{},
      "inventory":{"stockDetails":[{"productName":"+SUM(A1)","brandName":"-1","category":"@x",
      "batchNumber":"a=b","quantity":1,"costPrice":2.25,"salePrice":3,"totalCostValue":2.25,
      "expiryDate":null}]}})json");
  std::string csv = reportCsv(report, "a", "b", "B", "C", NumberForm{});
  // "a=b" is unchanged because only the first character counts, and 2.25 is written as a plain
  // number in both amount columns.
  EXPECT_NE(csv.find("\n\"'+SUM(A1)\",\"'-1\",\"'@x\",\"a=b\",1,2.25,3,2.25,\"N/A\"\n"),
            std::string::npos)
      << csv;
}

}  // namespace
}  // namespace marovi
