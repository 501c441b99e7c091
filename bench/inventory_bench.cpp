// The inventory on a large database (20,000 listed products, 50,000 batches, a long sales
// history): the screen's data load as the core reads it and as the page receives it (the JSON
// text of the reply), the product detail, and the catalogue search of "Add Stock". Latencies are
// reported per call as median and 99th percentile (counters p50_us, p99_us).
//
//   build/bench/marovi_inventory_bench          (100 MB; the data is kept in build/bench-data/)
//   MAROVI_BENCH_LARGE_MB=500 build/bench/marovi_inventory_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/pharmacy_data.h"
#include "core/data/local_db.h"
#include "core/stock/catalogue.h"
#include "core/stock/inventory.h"

namespace {

namespace fs = std::filesystem;
using namespace marovi;

constexpr bench::PharmacyShape kShape{20000, 50000};
constexpr const char* kBranch = "branch";

std::int64_t largeMegabytes() {
  const char* env = std::getenv("MAROVI_BENCH_LARGE_MB");
  return env ? std::atoll(env) : 100;
}

fs::path dataDir() {
  return fs::path(MAROVI_BENCH_DATA_DIR) /
         ("inventory-" + std::to_string(largeMegabytes()) + "mb");
}

// The database, generated on first use and kept for later runs (nothing here writes to it).
LocalDb& database() {
  static std::unique_ptr<LocalDb> open;
  if (!open) {
    auto file = dataDir() / LocalDb::kFileName;
    if (!fs::exists(file)) {
      fs::create_directories(dataDir());
      std::int64_t target = largeMegabytes() * 1024 * 1024;
      bench::fillPharmacyData(dataDir(), target, INT64_MAX, kShape);
    }
    open = std::make_unique<LocalDb>(dataDir());
    open->initDb();
  }
  return *open;
}

void reportLatencies(benchmark::State& state, std::vector<double>& micros) {
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  state.counters["p50_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

template <typename Work>
double timedMicros(Work&& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
      .count();
}

// What the inventory screen waits for: the list with its figures, written as the reply's text.
void BM_InventoryLoad(benchmark::State& state) {
  LocalDb& db = database();
  std::vector<double> micros;
  std::size_t products = 0, bytes = 0;
  for (auto _ : state) {
    micros.push_back(timedMicros([&] {
      InventoryList list = loadInventory(db, kBranch);
      products = list.products.size();
      bytes = nlohmann::json(list.products).dump().size();
    }));
  }
  reportLatencies(state, micros);
  state.counters["products"] = static_cast<double>(products);
  state.counters["reply_kb"] = static_cast<double>(bytes) / 1024;
}

// For scale: the Catalogue's three whole lists (listed products, every batch, the catalogue),
// which a screen holding everything would have to receive.
void BM_BranchStockLoad(benchmark::State& state) {
  LocalDb& db = database();
  std::vector<double> micros;
  std::size_t bytes = 0;
  for (auto _ : state) {
    micros.push_back(timedMicros([&] {
      BranchStock stock = loadBranchStock(db, kBranch);
      bytes = nlohmann::json{stock.listedProducts, stock.batches, stock.catalogue}.dump().size();
    }));
  }
  reportLatencies(state, micros);
  state.counters["reply_kb"] = static_cast<double>(bytes) / 1024;
}

void BM_ProductDetail(benchmark::State& state) {
  LocalDb& db = database();
  std::vector<double> micros;
  int i = 0;
  for (auto _ : state) {
    std::string product = "p" + std::to_string(1 + (i++ * 7919) % kShape.products);
    micros.push_back(timedMicros([&] {
      ProductDetail detail = loadProductDetail(db, kBranch, product);
      benchmark::DoNotOptimize(detail);
    }));
  }
  reportLatencies(state, micros);
}

void BM_CatalogueSearch(benchmark::State& state) {
  LocalDb& db = database();
  const std::string texts[] = {"e", "medicine 1", "zz-no-match", "BRAND 99"};
  std::vector<double> micros;
  int i = 0;
  for (auto _ : state) {
    const std::string& text = texts[i++ % 4];
    micros.push_back(timedMicros([&] { benchmark::DoNotOptimize(searchCatalogue(db, text)); }));
  }
  reportLatencies(state, micros);
}

BENCHMARK(BM_InventoryLoad)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BranchStockLoad)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ProductDetail)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_CatalogueSearch)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
