// The cost of one durable write and of one five-line sale unit, on a small and on a large
// database. A write must cost the same whatever the size of the database.
//
//   build/bench/marovi_bench                 (data kept in build/bench-data/ between runs)
//   MAROVI_BENCH_LARGE_MB=500 build/bench/marovi_bench
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "bench/pharmacy_data.h"
#include "core/data/local_db.h"

namespace {

namespace fs = std::filesystem;
using marovi::LocalDb;

std::int64_t largeMegabytes() {
  const char* env = std::getenv("MAROVI_BENCH_LARGE_MB");
  return env ? std::atoll(env) : 500;
}

// One database per size, generated on first use and kept for later runs.
LocalDb& databaseOf(std::int64_t megabytes) {
  static std::map<std::int64_t, std::unique_ptr<LocalDb>> open;
  auto& slot = open[megabytes];
  if (!slot) {
    fs::path dir = fs::path(MAROVI_BENCH_DATA_DIR) / (std::to_string(megabytes) + "mb");
    auto file = dir / LocalDb::kFileName;
    // Earlier runs' writes stay in the file: start afresh once they have doubled its size.
    if (fs::exists(file) && fs::file_size(file) > 2 * std::uintmax_t(megabytes) * 1024 * 1024) {
      fs::remove_all(dir);
    }
    if (!fs::exists(file)) {
      fs::create_directories(dir);
      marovi::bench::fillPharmacyData(dir, megabytes * 1024 * 1024);
    }
    slot = std::make_unique<LocalDb>(dir);
    slot->initDb();
  }
  return *slot;
}

void BM_WriteDb(benchmark::State& state) {
  LocalDb& db = databaseOf(state.range(0));
  int i = 0;
  for (auto _ : state) {
    db.writeDb("UPDATE batches SET quantity = quantity - 1, updated_at = ? WHERE id = ?",
               {marovi::nowIso(), "b" + std::to_string(1 + (i++ * 7919) % 2000)});
  }
  state.counters["db_mb"] = static_cast<double>(fs::file_size(db.path())) / (1024 * 1024);
}

void BM_SaleUnit(benchmark::State& state) {
  LocalDb& db = databaseOf(state.range(0));
  int i = 0;
  for (auto _ : state) {
    db.runUnit([&] {
      std::string sale = marovi::newId();
      std::string now = marovi::nowIso();
      db.writeDb("INSERT INTO sales (id, branch_id, operator_id, total, tender, change_due, "
                 "payment_method, created_at) VALUES (?, 'branch', 'op', 5000, 5000, 0, 'cash', ?)",
                 {sale, now});
      for (int line = 0; line < 5; ++line) {
        std::string batch = "b" + std::to_string(1 + (i++ * 7919) % 2000);
        db.writeDb("INSERT INTO sale_items (id, sale_id, batch_id, quantity, unit_price) VALUES "
                   "(?, ?, ?, 1, 1000)",
                   {marovi::newId(), sale, batch});
        db.writeDb("UPDATE batches SET quantity = quantity - 1, updated_at = ? WHERE id = ?",
                   {now, batch});
        db.writeDb("INSERT INTO sync_queue (id, table_name, row_id, operation, payload, "
                   "created_at) VALUES (?, 'batches', ?, 'upsert', '{}', ?)",
                   {marovi::newId(), batch, now});
      }
      db.writeDb("INSERT INTO receipts (id, sale_id, receipt_number, created_at) VALUES (?, ?, "
                 "'RCP-X', ?)",
                 {marovi::newId(), sale, now});
    });
  }
  state.counters["db_mb"] = static_cast<double>(fs::file_size(db.path())) / (1024 * 1024);
}

BENCHMARK(BM_WriteDb)->Arg(1)->Arg(largeMegabytes())->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_SaleUnit)->Arg(1)->Arg(largeMegabytes())->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
