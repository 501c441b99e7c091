// A sale when the disk fills up part-way through writing it: refused with a message that says
// what happened, nothing of it kept, and the same sale goes through once there is room again.
#include <gtest/gtest.h>

#include "core/data/sqlite_error.h"
#include "core/sell/sale.h"
#include "core/stock/catalogue.h"
#include "core/testing/fake_clock.h"
#include "core/testing/limited_disk.h"
#include "core/testing/temp_dir.h"

namespace marovi {
namespace {

class SaleOnAFullDisk : public ::testing::TestWithParam<std::int64_t> {
 protected:
  testing::LimitedDisk disk_;
  testing::TempDir dir_;
  LocalDb db_{dir_.path()};
  SettingsStore settings_{db_};
  testing::FakeClock clock_;
  std::vector<std::string> batches_;

  void SetUp() override {
    settings_.setSetting("branch_id", "b1");
    for (const char* name : {"Paracetamol", "Amoxil", "Cetirizine"}) {
      std::string product = createProduct(db_, clock_, {.genericName = name});
      batches_.push_back(addBatch(db_, clock_, "b1", product, {.quantity = 20, .salePrice = 300}));
    }
  }

  SaleRequest threeLines() { return {{{batches_[0], 2}, {batches_[1], 1}, {batches_[2], 4}}, "cash", 0, 0}; }

  Json snapshot() {
    Json all;
    for (const char* table : {"sales", "sale_items", "receipts", "batches", "sync_queue"}) {
      all[table] = db_.queryDb(std::string("SELECT * FROM ") + table + " ORDER BY rowid");
    }
    return all;
  }
};

TEST_P(SaleOnAFullDisk, IsRefusedWholeAndTheNextSaleSucceedsOnceThereIsRoom) {
  Json before = snapshot();
  disk_.setRoom(GetParam());
  try {
    completeSale(db_, clock_, settings_, "op1", threeLines());
    FAIL() << "the sale was accepted on a full disk";
  } catch (const Error& refusal) {
    EXPECT_EQ(std::string(refusal.what()).rfind(kStorageFullMessage, 0), 0u) << refusal.what();
  }
  EXPECT_GT(disk_.refusedWrites(), 0);
  disk_.setRoom(testing::LimitedDisk::kUnlimited);
  EXPECT_EQ(snapshot(), before);
  {
    LocalDb reopened(dir_.path());
    EXPECT_EQ(reopened.queryDb("SELECT COUNT(*) AS n FROM sales")[0]["n"], 0);
    EXPECT_EQ(reopened.queryDb("PRAGMA integrity_check")[0]["integrity_check"], "ok");
  }

  CompletedSale sale = completeSale(db_, clock_, settings_, "op1", threeLines());
  EXPECT_EQ(db_.queryDb("SELECT COUNT(*) AS n FROM sale_items WHERE sale_id = ?", {sale.saleId})[0]["n"], 3);
  EXPECT_EQ(db_.queryDb("SELECT quantity FROM batches WHERE id = ?", {batches_[2]})[0]["quantity"], 16);
}

// No room at all, room for about one page of the log, and room that runs out part-way through
// the sale's pages.
INSTANTIATE_TEST_SUITE_P(Room, SaleOnAFullDisk, ::testing::Values(0, 4200, 12000, 20000));

}  // namespace
}  // namespace marovi
