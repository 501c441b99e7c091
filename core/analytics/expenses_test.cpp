/*
 * Tests the expense functions against a real LocalDb in a temporary directory with a fake clock.
 * They cover amount parsing, the stored row with its queued payload, the refusal of bad input with
 * nothing written, deletion, and the order of the period list. The fixture's `queue()` reads only
 * the `expenses` entries of `sync_queue`, in write order, so a test can pick an entry by its
 * position.
 */
#include "core/analytics/expenses.h"

#include <gtest/gtest.h>

#include "core/base/error.h"
#include "core/testing/fake_clock.h"
#include "core/testing/temp_dir.h"

namespace marovi {
namespace {

using nlohmann::json;

// Members are built in declaration order, so the temporary directory exists before LocalDb opens a
// database at its path.
class ExpensesTest : public ::testing::Test {
 protected:
  testing::TempDir dir_;
  LocalDb db_{dir_.path()};
  testing::FakeClock clock_;

  // Ordering by rowid gives the order in which the entries were queued.
  Rows queue() {
    return db_.queryDb(
        "SELECT row_id, operation, payload FROM sync_queue WHERE table_name = 'expenses' "
        "ORDER BY rowid");
  }
};

TEST(ExpenseAmountTest, ReadsTheLeadingNumberAboveZero) {
  struct Case {
    const char* text;
    std::optional<double> amount;
  };
  // "1e3" and "1,000" both read 1 because parsing stops at the first character that is neither a
  // digit nor the first point.
  const Case cases[] = {
      {"1500", 1500},  {"12.50", 12.5}, {"1.2.3", 1.2},        {"7.", 7},
      {".5", 0.5},     {".", {}},       {"", {}},              {"0", {}},
      {"0.00", {}},    {"abc", {}},     {"1e3", 1},            {"1,000", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(expenseAmountFrom(c.text), c.amount) << c.text;
}

TEST_F(ExpensesTest, SavingWritesTheRowAndQueuesItsInsert) {
  std::string id = saveExpense(db_, clock_, "branch-1",
                               {"utilities", "  Water bill  ", 1250.5, "2025-01-03"});
  Row stored = db_.queryDb("SELECT * FROM expenses WHERE id = ?", {id}).at(0);
  EXPECT_EQ(stored["branch_id"], "branch-1");
  EXPECT_EQ(stored["description"], "Water bill");
  EXPECT_EQ(stored["amount"], 1250.5);
  // This is the fake clock's starting time, formatted, since this test never advances it.
  EXPECT_EQ(stored["created_at"], "2025-01-01T00:00:00.000Z");
  EXPECT_EQ(stored["synced"], 0);
  // `saveExpense` never writes `operator_id`, so the column keeps its null.
  EXPECT_TRUE(stored["operator_id"].is_null());

  Rows entries = queue();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["row_id"], id);
  EXPECT_EQ(entries[0]["operation"], "insert");
  EXPECT_EQ(json::parse(entries[0]["payload"].get<std::string>()),
            (json{{"id", id},
                  {"branch_id", "branch-1"},
                  {"category", "utilities"},
                  {"description", "Water bill"},
                  {"amount", 1250.5},
                  {"expense_date", "2025-01-03"}}));
}

TEST_F(ExpensesTest, ABlankDescriptionAndNoBranchAreStoredAsNone) {
  // Three spaces trim to nothing, so the description is stored as NULL, just like the missing
  // branch.
  std::string id = saveExpense(db_, clock_, std::nullopt, {"rent", "   ", 10, "2025-01-03"});
  Row stored = db_.queryDb("SELECT * FROM expenses WHERE id = ?", {id}).at(0);
  EXPECT_TRUE(stored["description"].is_null());
  EXPECT_TRUE(stored["branch_id"].is_null());
  json payload = json::parse(queue().at(0)["payload"].get<std::string>());
  EXPECT_TRUE(payload["description"].is_null());
}

TEST_F(ExpensesTest, RefusedEntriesWriteNothing) {
  struct Case {
    ExpenseFields fields;
    const char* message;
  };
  // The amount is checked before the category, so the third case needs a valid amount to reach the
  // category message.
  const Case cases[] = {
      {{"rent", "", 0, "2025-01-03"}, "Enter an amount greater than zero."},
      {{"rent", "", -5, "2025-01-03"}, "Enter an amount greater than zero."},
      {{"bribes", "", 5, "2025-01-03"}, "Unknown expense category: bribes"},
  };
  for (const Case& c : cases) {
    try {
      saveExpense(db_, clock_, "b", c.fields);
      // This line runs only when no exception was thrown.
      ADD_FAILURE() << c.message;
    } catch (const Error& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
      EXPECT_EQ(error.kind(), ErrorKind::InvalidInput);
    }
  }
  // This check comes after every case has run, so it covers all three refused calls together.
  EXPECT_TRUE(db_.queryDb("SELECT id FROM expenses").empty());
  EXPECT_TRUE(queue().empty());
}

TEST_F(ExpensesTest, DeletingRemovesTheRowAndQueuesTheId) {
  std::string kept = saveExpense(db_, clock_, "b", {"rent", "", 10, "2025-01-03"});
  std::string gone = saveExpense(db_, clock_, "b", {"other", "", 20, "2025-01-03"});
  deleteExpense(db_, clock_, gone);
  Rows rows = db_.queryDb("SELECT id FROM expenses");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["id"], kept);
  Rows entries = queue();
  // There are two inserts and then the delete, so the delete is the third entry.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[2]["operation"], "delete");
  EXPECT_EQ(json::parse(entries[2]["payload"].get<std::string>()), (json{{"id", gone}}));
}

TEST_F(ExpensesTest, ThePeriodListIsNewestDateThenNewestEntryFirst) {
  std::string early = saveExpense(db_, clock_, "b", {"rent", "", 1, "2025-01-02"});
  // The clock is advanced so that `later` has a greater `created_at` than `early` on the same
  // expense date, which tests the second sort key.
  clock_.advance(1000);
  std::string later = saveExpense(db_, clock_, "b", {"rent", "", 2, "2025-01-02"});
  std::string newest = saveExpense(db_, clock_, "b", {"rent", "", 3, "2025-01-05"});
  saveExpense(db_, clock_, "b", {"rent", "", 4, "2025-01-06"});  // after the period
  saveExpense(db_, clock_, "b", {"rent", "", 5, "2025-01-01"});  // before it
  // Both bounds are inclusive, so rows on either boundary date are kept.
  Rows rows = expensesBetween(db_, "2025-01-02", "2025-01-05");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]["id"], newest);
  EXPECT_EQ(rows[1]["id"], later);
  EXPECT_EQ(rows[2]["id"], early);
}

}  // namespace
}  // namespace marovi
