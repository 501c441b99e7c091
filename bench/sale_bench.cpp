// The counter on a large database: a five-line sale through the same call the counter makes, the
// counter's data load, and one durable 4 KB write (write + fsync) on the same disk for scale.
// Latencies are reported per call as median and 99th percentile (counters p50_us, p99_us).
//
//   build/bench/marovi_sale_bench              (500 MB, 20,000 products, 50,000 batches; the data
//                                               is kept in build/bench-data/ between runs)
//   MAROVI_BENCH_LARGE_MB=100 build/bench/marovi_sale_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/pharmacy_data.h"
#include "core/base/clock.h"
#include "core/data/local_db.h"
#include "core/data/settings_store.h"
#include "core/sell/sale.h"

namespace {

namespace fs = std::filesystem;
using namespace marovi;

constexpr bench::PharmacyShape kShape{20000, 50000};

std::int64_t largeMegabytes() {
  const char* env = std::getenv("MAROVI_BENCH_LARGE_MB");
  return env ? std::atoll(env) : 500;
}

fs::path dataDir() {
  return fs::path(MAROVI_BENCH_DATA_DIR) / ("counter-" + std::to_string(largeMegabytes()) + "mb");
}

struct Counter {
  LocalDb db{dataDir()};
  SettingsStore settings{db};
};

// The database, generated on first use and kept for later runs; started afresh once earlier
// runs' sales have doubled it.
Counter& counter() {
  static std::unique_ptr<Counter> open;
  if (!open) {
    auto file = dataDir() / LocalDb::kFileName;
    std::uintmax_t target = std::uintmax_t(largeMegabytes()) * 1024 * 1024;
    if (fs::exists(file) && fs::file_size(file) > 2 * target) fs::remove_all(dataDir());
    if (!fs::exists(file)) {
      fs::create_directories(dataDir());
      bench::fillPharmacyData(dataDir(), static_cast<std::int64_t>(target), INT64_MAX, kShape);
    }
    open = std::make_unique<Counter>();
    open->db.initDb();
    open->settings.setSetting("branch_id", "branch");
  }
  return *open;
}

// Median and 99th percentile of the recorded latencies, as counters.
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

void BM_CompleteFiveLineSale(benchmark::State& state) {
  Counter& c = counter();
  std::vector<double> micros;
  int i = 0;
  for (auto _ : state) {
    SaleRequest request;
    request.paymentMethod = "cash";
    for (int line = 0; line < 5; ++line) {
      request.lines.push_back({"b" + std::to_string(1 + (i++ * 7919) % kShape.batches), 1});
    }
    micros.push_back(timedMicros(
        [&] { completeSale(c.db, systemClock(), c.settings, std::string("operator"), request); }));
  }
  reportLatencies(state, micros);
  state.counters["db_mb"] = static_cast<double>(fs::file_size(c.db.path())) / (1024 * 1024);
}

// One 4 KB write made durable, on the same disk as the database.
void BM_DurableWrite4K(benchmark::State& state) {
  counter();
  fs::path file = dataDir() / "fsync-probe";
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) {
    state.SkipWithError("cannot open the probe file");
    return;
  }
  std::string block(4096, 'x');
  std::vector<double> micros;
  off_t offset = 0;
  for (auto _ : state) {
    micros.push_back(timedMicros([&] {
      if (::pwrite(fd, block.data(), block.size(), offset) < 0 || ::fsync(fd) != 0) {
        state.SkipWithError("write failed");
      }
    }));
    offset = (offset + 4096) % (4096 * 256);
  }
  ::close(fd);
  fs::remove(file);
  reportLatencies(state, micros);
}

void BM_CounterLoad(benchmark::State& state) {
  Counter& c = counter();
  std::size_t entries = 0;
  for (auto _ : state) {
    CounterStock stock = loadCounterStock(c.db, c.settings, systemClock().nowMs());
    entries = stock.batches.size();
    benchmark::DoNotOptimize(stock);
  }
  state.counters["batches"] = static_cast<double>(entries);
}

// A scan at the counter: the code's lookup as the counter's Api method makes it.
void BM_LookupScannedCode(benchmark::State& state) {
  Counter& c = counter();
  int i = 0;
  for (auto _ : state) {
    std::string code = "6" + std::string(12 - std::to_string(1 + i % kShape.products).size(), '0') +
                       std::to_string(1 + i % kShape.products);
    ++i;
    auto entry = lookupCode(loadCodeCandidates(c.db, c.settings, systemClock().nowMs(), code), code);
    if (!entry) state.SkipWithError(("no stock for " + code).c_str());
  }
}

BENCHMARK(BM_DurableWrite4K)->Unit(benchmark::kMicrosecond)->Iterations(500);
BENCHMARK(BM_CompleteFiveLineSale)->Unit(benchmark::kMicrosecond)->Iterations(500);
BENCHMARK(BM_CounterLoad)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LookupScannedCode)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
