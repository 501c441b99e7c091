// The counter under sudden death: a child process completes sales through the same call the
// counter makes and is killed with SIGKILL at a random moment, over and over on one database.
// After every kill the database must open sound, hold every sale the child reported complete
// with all its parts, hold no sale in part, and every batch must have lost exactly the units of
// the sales it holds.
//
// Short form by default; MAROVI_CRASH_KILLS sets the number of kills (1000 for the long form) and
// MAROVI_FAULT_SEED the seed, so a failing run can be repeated.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "core/base/clock.h"
#include "core/data/local_db.h"
#include "core/data/settings_store.h"
#include "core/sell/sale.h"
#include "core/stock/catalogue.h"
#include "core/testing/temp_dir.h"

namespace marovi {
namespace {

namespace fs = std::filesystem;

constexpr int kBatches = 12;
constexpr std::int64_t kStartQuantity = 1'000'000;

std::int64_t envNumber(const char* name, std::int64_t fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::atoll(text) : fallback;
}

// The child: sells for ever, writing "<sale id> <lines>\n" to `report` after each sale returns.
[[noreturn]] void sellUntilKilled(const fs::path& dataDir, const std::vector<std::string>& batches,
                                  int report, unsigned seed) {
  try {
    LocalDb db(dataDir);
    db.initDb();
    SettingsStore settings(db);
    std::mt19937 random(seed);
    for (;;) {
      SaleRequest request{{}, "cash", 0, 0};
      std::set<std::string> used;
      int lines = 1 + static_cast<int>(random() % 5);
      while (static_cast<int>(request.lines.size()) < lines) {
        const std::string& batch = batches[random() % batches.size()];
        if (used.insert(batch).second) {
          request.lines.push_back({batch, static_cast<std::int64_t>(1 + random() % 3)});
        }
      }
      CompletedSale sale = completeSale(db, systemClock(), settings, "op1", request);
      std::string line = sale.saleId + " " + std::to_string(lines) + "\n";
      if (::write(report, line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(3);
    }
  } catch (...) {
    _exit(2);
  }
}

class SaleCrashLoop : public ::testing::Test {
 protected:
  testing::TempDir dir_;
  std::vector<std::string> batches_;
  std::map<std::string, int> reported_;  // sale id -> lines, as the child reported

  void SetUp() override {
    LocalDb db(dir_.path());
    SettingsStore settings(db);
    settings.setSetting("branch_id", "b1");
    for (int i = 0; i < kBatches; ++i) {
      std::string product = createProduct(db, systemClock(), {.genericName = "Medicine " + std::to_string(i)});
      batches_.push_back(addBatch(db, systemClock(), "b1", product,
                                  {.quantity = kStartQuantity, .salePrice = 100.0 + i}));
    }
  }

  // Runs one child for `lifeMs` and kills it; collects what it reported.
  void runAndKill(unsigned seed, int lifeMs) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeEnds[0]);
      sellUntilKilled(dir_.path(), batches_, pipeEnds[1], seed);
    }
    ::close(pipeEnds[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(lifeMs));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself, status " << status;
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    ::close(pipeEnds[0]);
    std::istringstream lines(text);
    std::string id;
    int count = 0;
    while (lines >> id >> count) reported_[id] = count;
  }

  // Opens the database as the next start of the app would and checks every promise.
  void expectWholeAndSound(int kill) {
    LocalDb db(dir_.path());
    db.initDb();
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
      ASSERT_EQ(entry.path().filename().string().find("unreadable"), std::string::npos)
          << "kill " << kill << ": the database was set aside";
    }
    ASSERT_EQ(db.queryDb("PRAGMA integrity_check").at(0)["integrity_check"], "ok") << "kill " << kill;

    std::map<std::string, int> stored;
    // Grouped counts joined once: the tables have no indexes, and one lookup per sale would
    // make each check slower than the last.
    for (const Row& row : db.queryDb(
             "SELECT s.id, COALESCE(i.n, 0) AS lines, COALESCE(r.n, 0) AS receipts, "
             "COALESCE(q.n, 0) AS queued, COALESCE(qi.n, 0) AS queuedLines FROM sales s "
             "LEFT JOIN (SELECT sale_id, COUNT(*) AS n FROM sale_items GROUP BY sale_id) i "
             "ON i.sale_id = s.id "
             "LEFT JOIN (SELECT sale_id, COUNT(*) AS n FROM receipts GROUP BY sale_id) r "
             "ON r.sale_id = s.id "
             "LEFT JOIN (SELECT row_id, COUNT(*) AS n FROM sync_queue WHERE table_name = 'sales' "
             "GROUP BY row_id) q ON q.row_id = s.id "
             "LEFT JOIN (SELECT i.sale_id, COUNT(*) AS n FROM sync_queue q JOIN sale_items i ON "
             "i.id = q.row_id WHERE q.table_name = 'sale_items' GROUP BY i.sale_id) qi "
             "ON qi.sale_id = s.id")) {
      std::string id = row["id"];
      int lines = row["lines"];
      stored[id] = lines;
      ASSERT_GE(lines, 1) << "kill " << kill << ": sale " << id << " has no lines";
      ASSERT_EQ(row["receipts"], 1) << "kill " << kill << ": sale " << id;
      ASSERT_EQ(row["queued"], 1) << "kill " << kill << ": sale " << id;
      ASSERT_EQ(row["queuedLines"], lines) << "kill " << kill << ": sale " << id;
    }
    for (const auto& [id, lines] : reported_) {
      auto found = stored.find(id);
      ASSERT_NE(found, stored.end()) << "kill " << kill << ": reported sale " << id << " is lost";
      ASSERT_EQ(found->second, lines) << "kill " << kill << ": sale " << id << " lost lines";
    }
    for (const Row& row : db.queryDb(
             "SELECT b.id, b.quantity, COALESCE(i.sold, 0) AS sold FROM batches b LEFT JOIN "
             "(SELECT batch_id, SUM(quantity) AS sold FROM sale_items GROUP BY batch_id) i "
             "ON i.batch_id = b.id")) {
      ASSERT_EQ(row["quantity"].get<std::int64_t>(), kStartQuantity - row["sold"].get<std::int64_t>())
          << "kill " << kill << ": batch " << row["id"];
    }
    EXPECT_EQ(db.queryDb("SELECT COUNT(*) AS n FROM sync_queue WHERE table_name = 'batches' AND "
                         "row_id NOT IN (SELECT id FROM batches)")[0]["n"],
              0);
  }
};

TEST_F(SaleCrashLoop, EverySaleIsWholeOrAbsentAfterEachKill) {
  const std::int64_t kills = envNumber("MAROVI_CRASH_KILLS", 50);
  const auto seed = static_cast<unsigned>(envNumber("MAROVI_FAULT_SEED", 20261215));
  std::mt19937 random(seed);
  for (int kill = 1; kill <= kills; ++kill) {
    // Lives long enough to open the database and sell, short enough to die at any step of it.
    runAndKill(random(), 5 + static_cast<int>(random() % 120));
    if (HasFatalFailure()) break;
    expectWholeAndSound(kill);
    if (HasFatalFailure()) break;
  }
  RecordProperty("kills", static_cast<int>(kills));
  RecordProperty("reportedSales", static_cast<int>(reported_.size()));
  std::cout << "seed " << seed << ": " << kills << " kills, " << reported_.size()
            << " sales reported complete, all present and whole\n";
  EXPECT_GT(reported_.size(), 0u) << "no child ever completed a sale";
}

}  // namespace
}  // namespace marovi
