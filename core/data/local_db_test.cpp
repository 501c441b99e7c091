#include "core/data/local_db.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "core/base/error.h"
#include "core/testing/log_capture.h"
#include "core/testing/temp_dir.h"

namespace marovi {
namespace {

namespace fs = std::filesystem;
using testing::LogCapture;
using testing::TempDir;

// Lists the set-aside copies of the main file, leaving out any name that contains "-wal", so one
// spoiled database counts once.
std::vector<fs::path> asideFiles(const fs::path& dir) {
  std::vector<fs::path> found;
  for (auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().rfind("marovi.db.unreadable-", 0) == 0 &&
        entry.path().string().find("-wal") == std::string::npos) {
      found.push_back(entry.path());
    }
  }
  return found;
}

// Reads a file's exact bytes, so a set-aside copy can be compared with what the spoiling wrote.
std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(LocalDb, OpensAWalDatabaseFileAndReturnsTypedRows) {
  TempDir dir;
  LocalDb db(dir.path());
  db.initDb();
  EXPECT_TRUE(fs::exists(dir.path() / "marovi.db"));
  EXPECT_EQ(db.queryDb("PRAGMA journal_mode")[0]["journal_mode"], "wal");
  EXPECT_EQ(db.queryDb("PRAGMA synchronous")[0]["synchronous"], 2);  // FULL
  EXPECT_EQ(db.queryDb("PRAGMA foreign_keys")[0]["foreign_keys"], 0);

  // brand_name is bound as JSON null and stored as NULL. low_stock_threshold is not named, so it
  // takes its default of 10 and reads back as a JSON integer.
  db.writeDb("INSERT INTO products (id, generic_name, brand_name) VALUES (?, ?, ?)",
             {"p1", "Paracetamol", nullptr});
  auto rows = db.queryDb(
      "SELECT generic_name AS name, brand_name, low_stock_threshold, 2.5 AS half FROM products");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["name"], "Paracetamol");
  EXPECT_TRUE(rows[0]["brand_name"].is_null());
  EXPECT_TRUE(rows[0]["low_stock_threshold"].is_number_integer());
  EXPECT_EQ(rows[0]["low_stock_threshold"], 10);
  EXPECT_DOUBLE_EQ(rows[0]["half"].get<double>(), 2.5);
}

TEST(LocalDb, ParametersBindInOrderAndMissingOnesBindNull) {
  TempDir dir;
  LocalDb db(dir.path());
  // Four values bind to four marks in order; true binds as 1, so column c reads back 1, not true.
  auto rows = db.queryDb("SELECT ? AS a, ? AS b, ? AS c, ? AS d", {1, "two", true, nullptr});
  EXPECT_EQ(rows[0]["a"], 1);
  EXPECT_EQ(rows[0]["b"], "two");
  EXPECT_EQ(rows[0]["c"], 1);
  EXPECT_TRUE(rows[0]["d"].is_null());
  // With no parameters both marks stay unbound and read as NULL, so `? IS NULL` gives 1.
  auto unbound = db.queryDb("SELECT ? AS a, ? IS NULL AS unset");
  EXPECT_TRUE(unbound[0]["a"].is_null());
  EXPECT_EQ(unbound[0]["unset"], 1);
}

TEST(LocalDb, FailedReadLogsAndGivesNoRowsWhileFailedWriteThrowsAndChangesNothing) {
  TempDir dir;
  LocalDb db(dir.path());
  // This write comes before any opening and opens the database itself. Amount 5 goes into a REAL
  // column and reads back as 5.0 below.
  db.writeDb("INSERT INTO expenses (id, category, amount, expense_date) VALUES ('e1', 'Rent', 5, "
             "'2025-01-01')");
  LogCapture log;
  // A syntax error gives no exception and no rows, and logs exactly one error line.
  EXPECT_TRUE(db.queryDb("SELEC nonsense").empty());
  EXPECT_EQ(log.count("queryDb error:"), 1u);

  // A two-statement write whose second half fails leaves the first half undone too.
  try {
    db.writeDb("UPDATE expenses SET amount = 99; INSERT INTO nowhere VALUES (1)");
    FAIL() << "the write should have failed";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("no such table: nowhere"), std::string::npos) << e.what();
  }
  // Still 5.0, not the 99 the UPDATE had set.
  EXPECT_EQ(db.queryDb("SELECT amount FROM expenses")[0]["amount"], 5.0);
}

TEST(LocalDb, WritesSurviveARestart) {
  TempDir dir;
  {
    LocalDb db(dir.path());
    // The database closes when this scope ends, so the reopening must read the row from the files
    // alone.
    db.writeDb("INSERT INTO operators (id, name) VALUES ('o1', 'Amina')");
  }
  LocalDb reopened(dir.path());
  EXPECT_EQ(reopened.queryDb("SELECT name FROM operators")[0]["name"], "Amina");
}

TEST(LocalDb, UnitIsAllOrNothingInMemoryAndOnDisk) {
  TempDir dir;
  {
    LocalDb db(dir.path());
    // The third write leaves receipt_number NULL in a NOT NULL column and throws. runUnit passes
    // the error on, and both earlier inserts must be rolled back.
    EXPECT_THROW(db.runUnit([&] {
      db.writeDb("INSERT INTO sales (id, total) VALUES ('s1', 100)");
      // Batch b1 does not exist, but foreign keys are off, so this insert succeeds.
      db.writeDb("INSERT INTO sale_items (id, sale_id, batch_id) VALUES ('i1', 's1', 'b1')");
      EXPECT_EQ(db.queryDb("SELECT COUNT(*) AS n FROM sales")[0]["n"], 1);  // sees its own rows
      db.writeDb("INSERT INTO receipts (id, sale_id, receipt_number) VALUES ('r1', 's1', NULL)");
    }),
                 Error);
    EXPECT_EQ(db.queryDb("SELECT COUNT(*) AS n FROM sales")[0]["n"], 0);
    EXPECT_EQ(db.queryDb("SELECT COUNT(*) AS n FROM sale_items")[0]["n"], 0);
    // The connection is usable again after the rollback.
    db.runUnit([&] { db.writeDb("INSERT INTO sales (id) VALUES ('s2')"); });
  }
  // A fresh LocalDb on the same folder proves the rollback reached the files: only s2, committed
  // by the second unit, is there.
  LocalDb reopened(dir.path());
  auto ids = reopened.queryDb("SELECT id FROM sales");
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(ids[0]["id"], "s2");
  EXPECT_EQ(reopened.queryDb("SELECT COUNT(*) AS n FROM sale_items")[0]["n"], 0);
}

TEST(LocalDb, UnitsOfTwoThreadsNeverInterleaveAndStatementsWaitForAUnit) {
  TempDir dir;
  LocalDb db(dir.path());
  db.initDb();
  std::atomic<bool> sawHalfUnit{false};
  // Each writer commits 40 units, each one sale and its five items.
  auto writer = [&](const std::string& tag) {
    for (int i = 0; i < 40; ++i) {
      db.runUnit([&] {
        std::string sale = tag + std::to_string(i);
        db.writeDb("INSERT INTO sales (id) VALUES (?)", {sale});
        for (int line = 0; line < 5; ++line) {
          db.writeDb("INSERT INTO sale_items (id, sale_id, batch_id) VALUES (?, ?, 'b')",
                     {sale + "-" + std::to_string(line), sale});
        }
      });
    }
  };
  std::thread reader([&] {
    for (int i = 0; i < 200; ++i) {
      // The gap is zero whenever every sale has all five items. Any other value means the read ran
      // between two statements of one unit.
      auto rows = db.queryDb(
          "SELECT (SELECT COUNT(*) FROM sale_items) - 5 * (SELECT COUNT(*) FROM sales) AS gap");
      if (!rows.empty() && rows[0]["gap"] != 0) sawHalfUnit = true;
    }
  });
  std::thread a(writer, "a"), b(writer, "b");
  a.join();
  b.join();
  reader.join();
  EXPECT_FALSE(sawHalfUnit);
  // Two writers times 40 units gives 80 sales, none lost.
  EXPECT_EQ(db.queryDb("SELECT COUNT(*) AS n FROM sales")[0]["n"], 80);
  EXPECT_EQ(db.queryDb("PRAGMA integrity_check")[0]["integrity_check"], "ok");
}

TEST(LocalDb, ConcurrentFirstCallsShareOneOpening) {
  TempDir dir;
  // No initDb here: six threads race to make the first call, and each waits for the same opening.
  LocalDb db(dir.path());
  std::vector<std::string> seen(6);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&, i] {
      auto rows = db.queryDb("SELECT value FROM app_settings WHERE key = 'branch_id'");
      if (!rows.empty()) seen[i] = rows[0]["value"];
    });
  }
  for (auto& t : threads) t.join();
  // Every thread sees the same identifier, and only one app_settings row exists, so no second
  // identifier was written.
  for (const auto& value : seen) EXPECT_EQ(value, seen[0]);
  EXPECT_FALSE(seen[0].empty());
  EXPECT_EQ(db.queryDb("SELECT COUNT(*) AS n FROM app_settings")[0]["n"], 1);
}

TEST(LocalDb, ReadTimesOutWhileTheOpeningWaitsForALockedFile) {
  TempDir dir;
  { LocalDb first(dir.path()); first.initDb(); }
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir.path() / "marovi.db").c_str(), &other), SQLITE_OK);
  // An exclusive transaction on a second connection keeps the file locked, so the new LocalDb's
  // opening cannot finish.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

  LocalDb db(dir.path());
  try {
    // With a 50 ms wait limit the opening outlasts it, and queryDb throws instead of returning no
    // rows.
    db.queryDb("SELECT 1", {}, 50);
    FAIL() << "expected a time-out";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "initDb timeout");
  }
  // Once the lock is released, initDb completes the opening.
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  db.initDb();
  EXPECT_TRUE(db.isOpen());
}

// One way to spoil the database file before LocalDb first opens it, named for the test parameter.
struct BadFileCase {
  const char* name;
  std::function<void(const fs::path&)> spoil;
};

class LocalDbBadFile : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(LocalDbBadFile, IsSetAsideAndANewDatabaseIsCreated) {
  TempDir dir;
  auto file = dir.path() / "marovi.db";
  // Spoils the file and keeps its bytes, which the set-aside copy must match.
  GetParam().spoil(file);
  std::string spoiled = readAll(file);

  LogCapture log;
  LocalDb db(dir.path());
  // The write must land in a new database created after the old file was moved.
  db.writeDb("INSERT INTO operators (id, name) VALUES ('o1', 'Baraka')");
  EXPECT_EQ(db.queryDb("SELECT name FROM operators")[0]["name"], "Baraka");
  EXPECT_GE(log.count("initDb failed:"), 1u);

  auto aside = asideFiles(dir.path());
  // Exactly one copy, since asideFiles skips log files.
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(readAll(aside[0]), spoiled);  // nothing of the old file is lost
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LocalDbBadFile,
    ::testing::Values(
        BadFileCase{"NotSqlite",
                    [](const fs::path& f) { std::ofstream(f) << "this is a shopping list\n"; }},
        BadFileCase{"ZeroBytes", [](const fs::path& f) { std::ofstream{f}; }},
        BadFileCase{"Truncated",
                    [](const fs::path& f) {
                      {
                        // Builds a real database of 300 rows with 200-character names, about 60
                        // KB, and checkpoints it so the rows are in the main file.
                        LocalDb db(f.parent_path());
                        for (int i = 0; i < 300; ++i) {
                          db.writeDb("INSERT INTO products (id, generic_name) VALUES (?, ?)",
                                     {std::to_string(i), std::string(200, 'x')});
                        }
                        db.saveDb();
                      }
                      // With the log gone nothing can supply the lost pages, so halving the main
                      // file cuts the database off in the middle.
                      fs::remove(f.string() + "-wal");
                      fs::resize_file(f, fs::file_size(f) / 2);
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// The state a kill or power cut leaves during a checkpoint: page 1 of the main file already
// records the grown size, the pages themselves are only in the log. SQLite replays the log; the
// device must keep every row and queued change.
TEST(LocalDb, WalDatabaseCutDuringACheckpointKeepsEveryRowAndQueueEntry) {
  // The live folder keeps running. The crashed folder receives copies of its files, as a crash
  // would leave them.
  TempDir live, crashed;
  {
    LocalDb db(live.path());
    db.initDb();
    db.saveDb();
    // Size of the main file after the first checkpoint, before the unit's rows.
    auto sizeBefore = fs::file_size(live.path() / "marovi.db");
    // One unit writes 300 products and 300 queue rows, so both tables gain pages together.
    db.runUnit([&] {
      for (int i = 0; i < 300; ++i) {
        db.writeDb("INSERT INTO products (id, generic_name) VALUES (?, ?)",
                   {"p" + std::to_string(i), std::string(200, 'x')});
        db.writeDb(
            "INSERT INTO sync_queue (id, table_name, row_id, operation, payload, created_at, "
            "attempts) VALUES (?, 'products', ?, 'insert', '{}', '2026-01-01T00:00:00.000Z', 0)",
            {"q" + std::to_string(i), "p" + std::to_string(i)});
      }
    });
    db.saveDb();  // the checkpoint copies the pages but leaves them in the log too
    // Copied while the connection is open, as a crash would leave the files; then the main file
    // loses the pages the checkpoint had not yet made durable.
    for (const char* name : {"marovi.db", "marovi.db-wal"}) {
      fs::copy_file(live.path() / name, crashed.path() / name);
    }
    // Cutting the main file back to its earlier size drops the checkpointed pages; the copied log
    // still holds them.
    fs::resize_file(crashed.path() / "marovi.db", sizeBefore);
  }

  LogCapture log;
  LocalDb db(crashed.path());
  // Both counts must be 300, with no file set aside and no failure logged: the short main file is
  // a state the log repairs.
  EXPECT_EQ(db.queryDb("SELECT COUNT(*) AS n FROM products")[0]["n"], 300);
  EXPECT_EQ(db.queryDb("SELECT COUNT(*) AS n FROM sync_queue")[0]["n"], 300);
  EXPECT_TRUE(asideFiles(crashed.path()).empty());
  EXPECT_EQ(log.count("initDb failed:"), 0u);
}

TEST(LocalDb, UncreatableDataFolderLeavesTheDatabaseClosedWithAClearError) {
  TempDir dir;
  // A plain file stands where a folder is needed, so the data folder beneath it cannot be created.
  std::ofstream(dir.path() / "plain-file") << "x";
  LogCapture log;
  LocalDb db(dir.path() / "plain-file" / "data");
  // Reads give no rows, as any failed statement does, while the write below throws with the
  // header's prefix.
  EXPECT_TRUE(db.queryDb("SELECT 1").empty());
  try {
    db.writeDb("INSERT INTO operators (id, name) VALUES ('o1', 'x')");
    FAIL() << "expected the write to fail";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Database not initialized — ", 0), 0u) << e.what();
  }
  EXPECT_EQ(log.count("Failed to create database"), 1u);
}

TEST(LocalDb, FullDatabaseRefusesTheWriteAndKeepsEarlierData) {
  TempDir dir;
  LocalDb db(dir.path());
  db.writeDb("INSERT INTO operators (id, name) VALUES ('o1', 'Neema')");
  // Current size in pages. Allowing just one more makes the next large write overflow.
  auto pages = db.queryDb("PRAGMA page_count")[0]["page_count"].get<int>();
  db.queryDb("PRAGMA max_page_count = " + std::to_string(pages + 1));
  try {
    // 200,000 characters need far more than the one page allowed, so the engine reports the
    // database full.
    db.writeDb("INSERT INTO operators (id, name) VALUES ('o2', ?)", {std::string(200000, 'x')});
    FAIL() << "expected a full database";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("full"), std::string::npos) << e.what();
  }
  // The failed write left no row behind, and the earlier row is untouched.
  auto rows = db.queryDb("SELECT id FROM operators");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["id"], "o1");
}

TEST(LocalDb, TheLogReachesTheMainFileWithoutAnyCallerCheckpointing) {
  TempDir dir;
  LocalDb db(dir.path());
  db.initDb();
  const auto mainFile = dir.path() / LocalDb::kFileName;
  const auto before = fs::file_size(mainFile);
  // Each write adds a few pages to the log: far more than one checkpoint's worth in all.
  const std::string note(5000, 'n');
  // 1500 rows of 5000 characters, roughly 7.5 MB, all through writeDb and with no saveDb call.
  for (int i = 0; i < 1500; ++i) {
    db.writeDb("INSERT INTO operators (id, name) VALUES (?, ?)", {std::to_string(i), note});
  }
  // The log must reach the main file with no caller checkpointing. The test waits up to 20 seconds
  // for the main file to grow by 1000 × 5000 = 5,000,000 bytes.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (fs::file_size(mainFile) < before + 1000 * 5000 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_GE(fs::file_size(mainFile), before + 1000 * 5000);
  EXPECT_EQ(db.queryDb("SELECT COUNT(*) AS n FROM operators")[0]["n"], 1500);
}

TEST(LocalDb, ResetStartsAFreshDatabase) {
  TempDir dir;
  LocalDb db(dir.path());
  db.writeDb("INSERT INTO operators (id, name) VALUES ('o1', 'x')");
  // The identifier before the reset, to compare with the one the fresh schema writes.
  auto oldBranch = db.queryDb("SELECT value FROM app_settings WHERE key = 'branch_id'");
  db.resetDb();
  EXPECT_EQ(db.queryDb("SELECT COUNT(*) AS n FROM operators")[0]["n"], 0);
  auto newBranch = db.queryDb("SELECT value FROM app_settings WHERE key = 'branch_id'");
  ASSERT_EQ(newBranch.size(), 1u);
  // The fresh schema writes a new first-run identifier, so the rows differ.
  EXPECT_NE(newBranch, oldBranch);
}

}  // namespace
}  // namespace marovi
