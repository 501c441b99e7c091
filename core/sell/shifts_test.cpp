/*
 * Tests shifts against a LocalDb in a temporary directory with a fake clock. The fixture's sale
 * helper inserts a sale stamped with the clock's current time, and queue lists the shift entries
 * of sync_queue in the order they were inserted. The tests cover the expected-cash window, the
 * payloads queued at opening and closing, the order of the history with a missing opener, and
 * rollback when the queue insert fails.
 */
#include "core/sell/shifts.h"

#include <gtest/gtest.h>

#include "core/app/operators.h"
#include "core/testing/fake_clock.h"
#include "core/testing/temp_dir.h"

namespace marovi {
namespace {

using nlohmann::json;

// Advancing by this moves every ISO stamp from isoFromEpochMs forward by one minute, so three
// advances make a close stamped 00:03:00.000Z.
constexpr std::int64_t kMinuteMs = 60000;

class ShiftsTest : public ::testing::Test {
 protected:
  testing::TempDir dir_;
  // dir_ is declared before db_ and members are built in declaration order, so the directory
  // exists before the database opens under its path.
  LocalDb db_{dir_.path()};
  testing::FakeClock clock_;

  void sale(const std::string& branch, const std::string& method, double total) {
    // Writes straight into sales with only the columns that cashTakings reads.
    db_.writeDb(
        "INSERT INTO sales (id, branch_id, total, payment_method, created_at) VALUES (?,?,?,?,?)",
        {newId(), branch, total, method, isoFromEpochMs(clock_.nowMs())});
  }
  Rows queue() {
    // rowid order follows insertion, so entries[0] is the opening entry.
    return db_.queryDb(
        "SELECT row_id, operation, payload FROM sync_queue WHERE table_name = "
        "'shifts' ORDER BY rowid");
  }
};

// Trace: the 1000 sale comes before the opening, and the 250.5 sale shares the opening instant, so
// >= counts it. The card, mobile money and branch b2 sales are excluded, so 250.5 + 100 = 350.5.
TEST_F(ShiftsTest, ExpectedCashIsTheBranchsCashSalesSinceTheOpening) {
  sale("b1", "cash", 1000);  // before the opening
  clock_.advance(kMinuteMs);
  Row opened = openShift(db_, clock_, "b1", "op1");
  sale("b1", "cash", 250.5);  // at the opening instant: counted
  clock_.advance(kMinuteMs);
  sale("b1", "cash", 100);
  sale("b1", "card", 400);
  sale("b1", "mobile_money", 50);
  sale("b2", "cash", 700);  // another branch
  EXPECT_DOUBLE_EQ((*activeShift(db_, clock_, "b1"))["expected_cash"].get<double>(), 350.5);

  clock_.advance(kMinuteMs);
  // The close comes three minutes after the clock's start, and expected cash is recounted up to
  // that instant.
  auto closed = closeShift(db_, clock_, "b1", 300);
  ASSERT_TRUE(closed);
  clock_.advance(kMinuteMs);
  // This sale falls outside the closed range, so the stored 350.5 must survive it.
  sale("b1", "cash", 999);  // after the closing
  Row stored = db_.queryDb("SELECT * FROM shifts WHERE id = ?", {opened["id"]}).at(0);
  EXPECT_EQ(stored["expected_cash"], 350.5);
  EXPECT_EQ(stored["counted_cash"], 300.0);
  EXPECT_EQ(stored["closed_at"], "2025-01-01T00:03:00.000Z");
  EXPECT_FALSE(activeShift(db_, clock_, "b1"));
  Rows history = shiftHistory(db_, "b1");
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0]["expected_cash"], 350.5);  // stored, not recounted
}

// The second open returns the same id, and the close with nothing open queues nothing, so exactly
// two entries are expected.
TEST_F(ShiftsTest, OpeningAndClosingQueueTheRowKnownAtThatMoment) {
  Row admin = createOperator(db_, clock_, "b1", "Amina", "1234", "admin");
  Row opened = openShift(db_, clock_, "b1", admin["id"]);
  EXPECT_EQ(opened["operator_name"], "Amina");
  EXPECT_EQ(openShift(db_, clock_, "b1", "someone else")["id"], opened["id"]);  // still one open
  clock_.advance(kMinuteMs);
  closeShift(db_, clock_, "b1", 0);
  EXPECT_FALSE(closeShift(db_, clock_, "b1", 10));  // nothing open

  Rows entries = queue();
  ASSERT_EQ(entries.size(), 2u);
  json atOpening = json::parse(entries[0]["payload"].get<std::string>());
  // The opening payload leaves out operator_name, closed_at and counted_cash.
  EXPECT_EQ(atOpening, (json{{"id", opened["id"]},
                             {"branch_id", "b1"},
                             {"operator_id", admin["id"]},
                             {"opened_at", "2025-01-01T00:00:00.000Z"},
                             {"expected_cash", 0.0},
                             {"synced", 0}}));
  EXPECT_EQ(entries[1]["operation"], "upsert");
  json atClosing = json::parse(entries[1]["payload"].get<std::string>());
  EXPECT_EQ(atClosing["closed_at"], "2025-01-01T00:01:00.000Z");
  EXPECT_EQ(atClosing["counted_cash"], 0.0);
  EXPECT_EQ(atClosing["operator_id"], admin["id"]);
  // The eight keys are id, branch_id, operator_id, opened_at, closed_at, expected_cash,
  // counted_cash and synced.
  EXPECT_EQ(atClosing.size(), 8u);
}

TEST_F(ShiftsTest, HistoryIsNewestFirstAndNamesARemovedOpenerUnknown) {
  // These operator ids are never created, so the join finds no name.
  for (const char* opener : {"gone-1", "gone-2"}) {
    openShift(db_, clock_, "b1", opener);
    clock_.advance(kMinuteMs);
    closeShift(db_, clock_, "b1", 5);
  }
  // An open shift of another branch must appear neither in b1's history nor as closed.
  openShift(db_, clock_, "b2", "gone-3");
  Rows history = shiftHistory(db_, "b1");
  ASSERT_EQ(history.size(), 2u);
  // gone-2 opened one minute after gone-1, so newest-first puts it first.
  EXPECT_EQ(history[0]["operator_id"], "gone-2");
  EXPECT_EQ(history[0]["operator_name"], "Unknown");
}

TEST_F(ShiftsTest, AFailedQueueEntryLeavesNoShift) {
  // The trigger aborts every sync_queue insert, so openShift fails after its shifts insert, and
  // the empty table shows that the insert was undone with the unit.
  db_.writeDb(
      "CREATE TRIGGER queue_down BEFORE INSERT ON sync_queue BEGIN "
      "SELECT RAISE(ABORT, 'queue is down'); END");
  EXPECT_THROW(openShift(db_, clock_, "b1", "op1"), std::exception);
  EXPECT_TRUE(db_.queryDb("SELECT id FROM shifts").empty());
}

}  // namespace
}  // namespace marovi
