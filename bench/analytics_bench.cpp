// The dashboard and the records screen on a long history: 200,000 sales of three lines each,
// 20,000 products and 50,000 batches. Each benchmark is one screen's read as its Api method makes
// it: the dashboard's figures on opening, the records' first page, and searches and a date filter
// over every sale. The clock stands at the last sale, so "today" and the chart's week hold sales.
//
//   build/bench/marovi_analytics_bench      (the data is kept in build/bench-data/ between runs)
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/pharmacy_data.h"
#include "core/analytics/dashboard.h"
#include "core/analytics/records.h"
#include "core/data/local_db.h"

namespace {

namespace fs = std::filesystem;
using namespace marovi;

constexpr bench::PharmacyShape kShape{.products = 20000, .batches = 50000, .linesPerSale = 3};
constexpr std::int64_t kSales = 200000;
// The generator spaces sales a minute apart from this instant.
constexpr std::int64_t kFirstSaleMs = 1700000000000 + 60000;

class FixedClock final : public Clock {
 public:
  std::int64_t nowMs() const override { return kFirstSaleMs + (kSales - 1) * 60000 + 1000; }
  std::int64_t steadyMs() const override { return 0; }
};

fs::path dataDir() { return fs::path(MAROVI_BENCH_DATA_DIR) / "analytics-200k"; }

LocalDb& database() {
  static std::unique_ptr<LocalDb> open;
  if (!open) {
    auto file = dataDir() / LocalDb::kFileName;
    if (!fs::exists(file)) {
      fs::create_directories(dataDir());
      bench::fillPharmacyData(dataDir(), INT64_MAX, kSales, kShape);
    }
    open = std::make_unique<LocalDb>(dataDir());
    open->initDb();
  }
  return *open;
}

void BM_DashboardFigures(benchmark::State& state) {
  LocalDb& db = database();
  FixedClock clock;
  for (auto _ : state) {
    nlohmann::json figures = salesAndStockFigures(db, clock, "branch", 180);
    figures["expiringSoon"] = expiringSoonCount(db, clock, "branch");
    if (figures["todaySales"] == 0) state.SkipWithError("no sales today");
    benchmark::DoNotOptimize(figures);
  }
}

// One page of receipts for the filter; the counter `matched` is how many sales it keeps.
void readPage(benchmark::State& state, const ReceiptFilter& filter) {
  LocalDb& db = database();
  nlohmann::json page;
  for (auto _ : state) {
    page = receiptPage(db, filter, 0, kReceiptPageSize);
    benchmark::DoNotOptimize(page);
  }
  state.counters["matched"] = page["total"].get<double>();
}

void BM_RecordsFirstPage(benchmark::State& state) { readPage(state, {}); }
void BM_RecordsSearchProduct(benchmark::State& state) { readPage(state, {"medicine 1234", ""}); }
void BM_RecordsSearchReceipt(benchmark::State& state) { readPage(state, {"rcp-19999", ""}); }
void BM_RecordsSearchNothing(benchmark::State& state) { readPage(state, {"no such text", ""}); }
void BM_RecordsDate(benchmark::State& state) { readPage(state, {"", "2024-01-15"}); }

void BM_RecordsLastPage(benchmark::State& state) {
  LocalDb& db = database();
  for (auto _ : state) {
    benchmark::DoNotOptimize(receiptPage(db, {}, kSales - kReceiptPageSize, kReceiptPageSize));
  }
}

BENCHMARK(BM_DashboardFigures)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_RecordsFirstPage)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_RecordsLastPage)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_RecordsSearchProduct)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RecordsSearchReceipt)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RecordsSearchNothing)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RecordsDate)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
