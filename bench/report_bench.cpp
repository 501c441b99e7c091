// The reports screen on a long history: `computeReport` for the last 30 and the last 365 days of
// 200,000 sales (600,000 lines) spread over two years, with 20,000 products and 50,000 batches.
// The sales part should cost in proportion to the period's sales, not the whole history; every
// load also reads all batches, whatever the period.
//
//   build/bench/marovi_report_bench     (the data is kept in build/bench-data/ between runs)
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/pharmacy_data.h"
#include "core/analytics/report.h"
#include "core/base/clock.h"
#include "core/data/local_db.h"

namespace {

namespace fs = std::filesystem;
using namespace marovi;

constexpr std::int64_t kSales = 200000;
constexpr int kIntervalSeconds = 2 * 365 * 86400 / kSales;
constexpr bench::PharmacyShape kShape{
    .products = 20000, .batches = 50000, .saleIntervalSeconds = kIntervalSeconds, .linesPerSale = 3};
constexpr std::int64_t kFirstSaleMs = 1700000000000;
constexpr std::int64_t kDayMs = 86400000;

fs::path dataDir() { return fs::path(MAROVI_BENCH_DATA_DIR) / "reports-200k"; }

LocalDb& database() {
  static std::unique_ptr<LocalDb> open;
  if (!open) {
    if (!fs::exists(dataDir() / LocalDb::kFileName)) {
      fs::create_directories(dataDir());
      bench::fillPharmacyData(dataDir(), INT64_MAX, kSales, kShape);
    }
    open = std::make_unique<LocalDb>(dataDir());
    open->initDb();  // adds what newer layouts need (indexes) to data made by older ones
  }
  return *open;
}

// The report of the `days` days that end with the day of the last sale.
void BM_Report(benchmark::State& state) {
  LocalDb& db = database();
  std::int64_t lastMs = kFirstSaleMs + kSales * kIntervalSeconds * 1000LL;
  std::string to = isoFromEpochMs(lastMs).substr(0, 10);
  std::string from = isoFromEpochMs(lastMs - (state.range(0) - 1) * kDayMs).substr(0, 10);
  std::int64_t sales = 0;
  for (auto _ : state) {
    nlohmann::json report = computeReport(db, from, to, lastMs);
    sales = report["sales"]["totalSales"].get<std::int64_t>();
    benchmark::DoNotOptimize(report);
  }
  state.counters["sales"] = static_cast<double>(sales);
}

BENCHMARK(BM_Report)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
