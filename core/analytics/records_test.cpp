/*
 * Tests `receiptPage` and `auditEntries` against a real LocalDb seeded with one operator, two
 * products and one batch of each. The `sale` helper writes a sale with fixed amounts, an optional
 * receipt and items that point at batches. Naming an operator or batch that does not exist stands
 * for a removed record. `threeSales` builds the shared set: a complete sale, a sale with no
 * receipt and with missing references, and a sale with no operator and no items. `saleIds` reads a
 * single page of up to 100 and checks that the reported total matches the entries read.
 */
#include "core/analytics/records.h"

#include <gtest/gtest.h>

#include <set>

#include "core/base/ids.h"
#include "core/testing/temp_dir.h"

namespace marovi {
namespace {

using nlohmann::json;

class RecordsTest : public ::testing::Test {
 protected:
  testing::TempDir dir_;
  LocalDb db_{dir_.path()};

  void SetUp() override {
    db_.writeDb("INSERT INTO operators (id, branch_id, name) VALUES ('op1', 'b1', 'Amina')");
    db_.writeDb("INSERT INTO products (id, generic_name) VALUES ('para', 'Paracetamol')");
    db_.writeDb("INSERT INTO products (id, generic_name) VALUES ('amox', 'Amoxicillin')");
    db_.writeDb("INSERT INTO batches (id, branch_id, product_id) VALUES ('bp', 'b1', 'para')");
    db_.writeDb("INSERT INTO batches (id, branch_id, product_id) VALUES ('ba', 'b1', 'amox')");
  }

  // A sale with its receipt (unless the number is empty) and its items {batch, quantity}.
  void sale(const std::string& id, const std::string& createdAt, const std::string& receipt,
            json operatorId, const std::vector<std::pair<std::string, int>>& items) {
    // Every sale gets the same amounts: total 1000 and tender 1500, giving change 500.
    db_.writeDb(
        "INSERT INTO sales (id, branch_id, operator_id, total, tax, discount, tender, change_due, "
        "payment_method, created_at) VALUES (?, 'b1', ?, 1000, 100, 100, 1500, 500, "
        "'mobile_money', ?)",
        {id, operatorId, createdAt});
    // An empty number writes no receipts row, so the page shows "N/A" and a null receipt id.
    if (!receipt.empty()) {
      db_.writeDb("INSERT INTO receipts (id, sale_id, receipt_number, created_at) VALUES (?,?,?,?)",
                  {"r-" + id, id, receipt, createdAt});
    }
    for (const auto& [batch, quantity] : items) {
      // Every item is priced at 250 and gets a fresh id.
      db_.writeDb(
          "INSERT INTO sale_items (id, sale_id, batch_id, quantity, unit_price) VALUES (?,?,?,?,?)",
          {newId(), id, batch, quantity, 250});
    }
  }

  void threeSales() {
    sale("s1", "2025-02-01T09:00:00.000Z", "RCP-AAA1", "op1", {{"bp", 2}});
    // The operator "gone" and the batch "lost" do not exist. The time is the last millisecond of
    // its day, which tests the upper date bound.
    sale("s2", "2025-02-02T23:59:59.999Z", "", "gone", {{"ba", 1}, {"bp", 3}, {"lost", 1}});
    // This sale opens the next day at midnight, so it must not fall under the previous date.
    sale("s3", "2025-02-03T00:00:00.000Z", "RCP-BBB2", nullptr, {});
  }

  std::vector<std::string> saleIds(const ReceiptFilter& filter) {
    json page = receiptPage(db_, filter, 0, 100);
    std::vector<std::string> ids;
    for (const auto& entry : page["entries"]) ids.push_back(entry["sale_id"]);
    // The total equals the entry count only when every match fits on this one page.
    EXPECT_EQ(page["total"], ids.size());
    return ids;
  }
};

TEST_F(RecordsTest, APageHoldsEachSaleWithItsReceiptOperatorAndItems) {
  threeSales();
  json page = receiptPage(db_, {}, 0, 100);
  EXPECT_EQ(page["total"], 3);
  ASSERT_EQ(page["entries"].size(), 3u);
  // s3 has the latest `created_at`, so it comes first.
  const json& none = page["entries"][0];  // newest first
  EXPECT_EQ(none["sale_id"], "s3");
  EXPECT_EQ(none["items"], json::array());
  EXPECT_EQ(none["operator_name"], nullptr);

  const json& mixed = page["entries"][1];
  EXPECT_EQ(mixed["id"], nullptr);
  EXPECT_EQ(mixed["receipt_number"], "N/A");
  EXPECT_EQ(mixed["operator_name"], nullptr);  // the operator was removed
  // Items keep their insertion order, and the missing batch shows as "Unknown Product".
  EXPECT_EQ(mixed["items"],
            json({{{"product_name", "Amoxicillin"}, {"quantity", 1}, {"unit_price", 250.0}},
                  {{"product_name", "Paracetamol"}, {"quantity", 3}, {"unit_price", 250.0}},
                  {{"product_name", "Unknown Product"}, {"quantity", 1}, {"unit_price", 250.0}}}));

  const json& full = page["entries"][2];
  EXPECT_EQ(full["id"], "r-s1");
  EXPECT_EQ(full["receipt_number"], "RCP-AAA1");
  EXPECT_EQ(full["operator_name"], "Amina");
  EXPECT_EQ(full["payment_method"], "mobile_money");
  for (const char* amount : {"total", "tax", "discount", "tender", "change_due"}) {
    EXPECT_TRUE(full[amount].is_number()) << amount;
  }
  EXPECT_DOUBLE_EQ(full["change_due"].get<double>(), 500);
}

// Sale i gets the time stamp base + (i / 2) seconds, so s0 and s1 share one, as do s2 and s3, and
// so on. Ties are broken by the sale id, descending.
TEST_F(RecordsTest, PagesFollowEachOtherWithoutGapsOrRepeats) {
  for (int i = 0; i < 25; ++i) {
    // Pairs of sales share their time stamp: the order must still be total.
    sale("s" + std::to_string(i), isoFromEpochMs(1735689600000 + (i / 2) * 1000), "", "op1",
         {{"bp", 1}, {"ba", 1}});
  }
  std::vector<std::string> seen;
  // Offsets 0, 10 and 20 read pages of 10, 10 and 5.
  for (std::int64_t offset = 0; offset < 30; offset += 10) {
    json page = receiptPage(db_, {}, offset, 10);
    EXPECT_EQ(page["total"], 25);
    for (const auto& entry : page["entries"]) {
      EXPECT_EQ(entry["items"].size(), 2u);
      seen.push_back(entry["sale_id"]);
    }
  }
  ASSERT_EQ(seen.size(), 25u);
  std::set<std::string> distinct(seen.begin(), seen.end());
  EXPECT_EQ(distinct.size(), 25u);
  // s24 alone holds the largest stamp, (24 / 2) = 12 s. s0 comes last because "s1" sorts above
  // "s0" within their shared stamp.
  EXPECT_EQ(seen.front(), "s24");
  EXPECT_EQ(seen.back(), "s0");

  // A page past the end still says how many sales the filter keeps.
  for (const ReceiptFilter& filter : {ReceiptFilter{}, ReceiptFilter{"amina", ""}}) {
    // Offset 40 lies past all 25 matches, so the page has no rows and the total must come from the
    // separate count. This is checked with and without the operator-name search.
    json beyond = receiptPage(db_, filter, 40, 10);
    EXPECT_EQ(beyond["total"], 25) << filter.search;
    EXPECT_TRUE(beyond["entries"].empty()) << filter.search;
  }
}

TEST_F(RecordsTest, SearchAndDateFilterEverySaleInTheDatabase) {
  threeSales();
  using Ids = std::vector<std::string>;
  struct Case {
    ReceiptFilter filter;
    Ids expected;
  };
  // "%" finds nothing because the search matches the text itself, not a pattern.
  const Case cases[] = {
      {{"", ""}, {"s3", "s2", "s1"}},
      {{"rcp-aaa", ""}, {"s1"}},              // receipt number, any case
      {{"AMINA", ""}, {"s1"}},                // operator name
      {{"paracet", ""}, {"s2", "s1"}},        // any item's product
      {{"amoxicillin", ""}, {"s2"}},
      {{"unknown", ""}, {"s2"}},              // an item whose batch is gone
      {{"n/a", ""}, {"s2"}},                  // the sale without a receipt
      {{"%", ""}, {}},                        // no wildcards: the text itself
      {{"ibuprofen", ""}, {}},
      {{"", "2025-02-02"}, {"s2"}},           // UTC date, up to its last millisecond
      {{"", "2025-02-03"}, {"s3"}},
      {{"", "2025-02-04"}, {}},
      {{"paracetamol", "2025-02-01"}, {"s1"}},  // both together
      {{"rcp", "2025-02-02"}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(saleIds(c.filter), c.expected) << "search '" << c.filter.search << "' date '"
                                             << c.filter.date << "'";
  }
}

TEST_F(RecordsTest, AuditActorIsTheOperatorThenTheActorThenTheDetailsName) {
  struct Case {
    const char* id;
    json operatorId;
    json actor;
    json detail;
    json expectedActor;
  };
  // The cases fall through the actor order step by step: operator name, then the entry's own
  // actor, then the detail's `operator_name`, then null. e5 to e7 also show that a detail which is
  // not an object decodes to {}.
  const Case cases[] = {
      {"e1", "op1", "Someone", R"({"operator_name":"Baraka"})", "Amina"},
      {"e2", "gone", "Someone", R"({"operator_name":"Baraka"})", "Someone"},
      {"e3", nullptr, "", R"({"operator_name":"Baraka","reason":"Damaged"})", "Baraka"},
      {"e4", nullptr, nullptr, R"({"operator_name":""})", nullptr},
      {"e5", nullptr, nullptr, "not json", nullptr},
      {"e6", nullptr, nullptr, "[1,2]", nullptr},
      {"e7", nullptr, nullptr, nullptr, nullptr},
  };
  // Each case is one minute older than the one before, so newest first means case order.
  int minute = 0;
  for (const auto& c : cases) {
    db_.writeDb(
        "INSERT INTO activity_log (id, operator_id, actor, action, entity_type, detail, "
        "created_at) VALUES (?,?,?,'stock_adjustment','batch',?,?)",
        {c.id, c.operatorId, c.actor, c.detail,
         isoFromEpochMs(1735689600000 - (minute++) * 60000)});
  }
  Rows entries = auditEntries(db_);
  ASSERT_EQ(entries.size(), std::size(cases));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i]["id"], cases[i].id);  // newest first
    EXPECT_EQ(entries[i]["actor"], cases[i].expectedActor) << cases[i].id;
    EXPECT_TRUE(entries[i]["detail"].is_object()) << cases[i].id;
  }
  // Entry 2 is e3, whose detail keeps its other keys.
  EXPECT_EQ(entries[2]["detail"]["reason"], "Damaged");
  EXPECT_EQ(entries[4]["detail"], json::object());
}

TEST_F(RecordsTest, AuditListHoldsTheFiveHundredNewestEntries) {
  // All 501 entries are written in one unit.
  db_.runUnit([&] {
    for (int i = 0; i < 501; ++i) {
      db_.writeDb("INSERT INTO activity_log (id, action, created_at) VALUES (?, 'x', ?)",
                  {"e" + std::to_string(i), isoFromEpochMs(1735689600000 + i * 1000)});
    }
  });
  // Only 500 are kept, so the oldest, e0, is dropped and e1 comes last.
  Rows entries = auditEntries(db_);
  ASSERT_EQ(entries.size(), 500u);
  EXPECT_EQ(entries.front()["id"], "e500");
  EXPECT_EQ(entries.back()["id"], "e1");
}

}  // namespace
}  // namespace marovi
