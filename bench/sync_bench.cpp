// Synchronisation against the local cloud (started by the benchmark itself, on a private
// PostgreSQL cluster):
//
// - BM_FirstPull/<local sales>: the first pull of a branch whose cloud holds 50,000 products and
//   50,000 batches, through `pullAndMerge`, into a database that holds no sales (0) or a long
//   sales history (500000). Counters: `fetch_s` (until the last answer came), `merge_s` (the rest),
//   `merge_rows_per_s`, `merge_us_per_row`, and `bulk_rows_per_s`: the same rows upserted with
//   plain SQLite in one transaction in the same run, `merge_vs_bulk` the ratio of the two.
// - BM_Push: 10,000 queued entries (2,000 sales, each with two lines and two batch upserts)
//   delivered by `pushQueue`. Counter: `entries_per_s`.
//
// Every figure is one repetition; the aggregates give the median. The large database is kept in
// <build>/bench-data/ between runs.
//
//   ninja -C build-bench marovi_sync_bench
//   build-bench/bench/marovi_sync_bench --benchmark_repetitions=5
//   MAROVI_BENCH_CATALOGUE=5000 build-bench/bench/marovi_sync_bench   (a quick run)
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>

#include "bench/pharmacy_data.h"
#include "cloud/localcloud/testing/local_cloud.h"
#include "core/api/core.h"
#include "core/base/error.h"
#include "core/base/log.h"
#include "core/sync/pull.h"
#include "core/data/sync_queue.h"

namespace {

namespace fs = std::filesystem;
using marovi::Json;
using marovi::LocalDb;
using marovi::localcloud::testing::LocalCloud;

constexpr int kPushSales = 2000;  // five entries each
constexpr std::int64_t kLargeSales = 500000;

std::int64_t catalogueRows() {
  const char* env = std::getenv("MAROVI_BENCH_CATALOGUE");
  return env ? std::atoll(env) : 50000;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The real transport, remembering when its last answer came, so a pull's time splits into
// fetching and merging (the merge starts after the last read).
class TimedTransport final : public marovi::HttpTransport {
 public:
  marovi::HttpResponse send(const marovi::HttpRequest& request) override {
    marovi::HttpResponse response = real_.send(request);
    lastAnswer_ = std::chrono::steady_clock::now().time_since_epoch().count();
    return response;
  }
  std::chrono::steady_clock::time_point lastAnswer() const {
    return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(lastAnswer_));
  }

 private:
  marovi::CurlTransport real_{{5000, 60000}};
  std::atomic<std::chrono::steady_clock::rep> lastAnswer_{0};
};

// The cloud with one registered pharmacy whose branch holds the generated catalogue, and the
// device linked to it.
struct CloudWorld {
  LocalCloud& cloud = LocalCloud::shared();
  fs::path dir = fs::path(MAROVI_BENCH_DATA_DIR) / "sync-device";
  TimedTransport http;
  std::unique_ptr<marovi::Core> device;
  std::string branchId;
  std::string accountId;
  std::int64_t catalogue = catalogueRows();

  CloudWorld() {
    marovi::logger().set_level(spdlog::level::warn);
    cloud.reset();
    fs::remove_all(dir);
    fs::create_directories(dir);
    device = std::make_unique<marovi::Core>(
        dir,
        marovi::CoreOptions{&http, nullptr, marovi::CloudConfig{cloud.url(), cloud.anonKey()}});
    device->db().initDb();
    Json reply = device->api().call("onboarding.register", {{"pharmacyName", "Afya Pharmacy"},
                                                            {"fullName", "Asha Mushi"},
                                                            {"email", "bench@afya.tz"},
                                                            {"password", "secret1"},
                                                            {"phone", ""},
                                                            {"pin", "1234"}});
    if (!reply.contains("result") || !reply["result"].value("success", false)) {
      throw marovi::Error("registration failed: " + reply.dump());
    }
    branchId = reply["result"]["branchId"];
    accountId = device->settings().getText("account_id").value_or("");
    while (device->sync().cycle().isRunning()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // One statement each, as a catalogue import would write them.
    cloud.sql(
        "insert into products (generic_name, brand_name, category, formulation, "
        "requires_prescription, barcode, default_expiry, default_cost_price, default_sale_price) "
        "select 'Generic medicine ' || n, 'Brand ' || n, 'Antibiotics', 'Tablet', n % 7 = 0, "
        "lpad(n::text, 13, '6'), date '2027-06-30', 500 + n % 100, 1000 + n % 100 "
        "from generate_series(1, " +
        std::to_string(catalogue) + ") n");
    cloud.sql(
        "insert into batches (branch_id, product_id, batch_number, quantity, cost_price, "
        "sale_price, expiry_date) select $1, id, 'LOT-' || barcode, 100, 500, 1000, "
        "date '2027-06-30' from products",
        {branchId});
  }

  ~CloudWorld() { device->shutdown(); }
};

CloudWorld& world() {
  static CloudWorld instance;
  return instance;
}

// A local database kept between iterations: empty, or with the generated sales history.
LocalDb& localDatabase(std::int64_t sales) {
  static std::map<std::int64_t, std::unique_ptr<LocalDb>> open;
  auto& slot = open[sales];
  if (!slot) {
    fs::path dir = fs::path(MAROVI_BENCH_DATA_DIR) / ("sales-" + std::to_string(sales));
    if (sales == 0) fs::remove_all(dir);
    if (!fs::exists(dir / LocalDb::kFileName)) {
      fs::create_directories(dir);
      if (sales > 0) marovi::bench::fillPharmacyData(dir, INT64_MAX, sales);
    }
    slot = std::make_unique<LocalDb>(dir);
    slot->initDb();
  }
  return *slot;
}

// Removes what an earlier pull merged (cloud ids are uuids; the generated history's are short).
void forgetPulledRows(LocalDb& db) {
  for (const char* table : {"batches", "products", "operators", "notifications"}) {
    db.writeDb(std::string("DELETE FROM ") + table + " WHERE length(id) = 36");
  }
  db.writeDb("DELETE FROM app_settings WHERE key LIKE 'last_pull_%'");
}

void check(sqlite3* db, int rc) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    throw marovi::Error(std::string("sqlite: ") + sqlite3_errmsg(db));
  }
}

// The baseline: `rows` of `table` upserted with one prepared statement in one transaction, into
// a fresh database with the same schema and the same durability. Answers the seconds taken.
double plainBulkUpsert(const fs::path& dir, const std::string& table, const marovi::Rows& rows) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  {
    LocalDb schema(dir);
    schema.initDb();
  }
  sqlite3* db = nullptr;
  check(db, sqlite3_open((dir / LocalDb::kFileName).c_str(), &db));
  check(db, sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr,
                         nullptr));
  std::string columns, marks, updates;
  for (const auto& [column, value] : rows.front().items()) {
    columns += (columns.empty() ? "" : ",") + column;
    marks += marks.empty() ? "?" : ",?";
    if (column != "id") updates += (updates.empty() ? "" : ",") + column + "=excluded." + column;
  }
  std::string sql = "INSERT INTO " + table + " (" + columns + ") VALUES (" + marks +
                    ") ON CONFLICT(id) DO UPDATE SET " + updates;
  auto start = std::chrono::steady_clock::now();
  sqlite3_stmt* stmt = nullptr;
  check(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr));
  check(db, sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr));
  for (const auto& row : rows) {
    int index = 1;
    for (const auto& [column, value] : row.items()) {
      if (value.is_null()) {
        sqlite3_bind_null(stmt, index);
      } else if (value.is_number_integer()) {
        sqlite3_bind_int64(stmt, index, value.get<std::int64_t>());
      } else if (value.is_number()) {
        sqlite3_bind_double(stmt, index, value.get<double>());
      } else {
        const std::string& text = value.get_ref<const std::string&>();
        sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
      }
      ++index;
    }
    check(db, sqlite3_step(stmt));
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
  double seconds = secondsSince(start);
  sqlite3_close(db);
  fs::remove_all(dir);
  return seconds;
}

void BM_FirstPull(benchmark::State& state) {
  CloudWorld& cloud = world();
  LocalDb& db = localDatabase(state.range(0));
  marovi::SettingsStore settings(db);
  for (auto _ : state) {
    forgetPulledRows(db);
    auto start = std::chrono::steady_clock::now();
    marovi::PullResult pulled =
        marovi::pullAndMerge(cloud.device->cloud(), db, settings, cloud.branchId, cloud.accountId);
    auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());

    double fetch = std::chrono::duration<double>(cloud.http.lastAnswer() - start).count();
    double merge = std::chrono::duration<double>(end - cloud.http.lastAnswer()).count();
    if (pulled.pulled < 2 * cloud.catalogue) {
      state.SkipWithError(("pulled only " + std::to_string(pulled.pulled) + " rows").c_str());
      break;
    }
    // The same rows as the merge wrote them, upserted the plain way.
    double bulk = 0;
    for (const char* table : {"products", "batches"}) {
      marovi::Rows rows =
          db.queryDb(std::string("SELECT * FROM ") + table + " WHERE length(id) = 36");
      bulk += plainBulkUpsert(fs::path(MAROVI_BENCH_DATA_DIR) / "sync-bulk", table, rows);
    }
    state.counters["rows"] = pulled.pulled;
    state.counters["fetch_s"] = fetch;
    state.counters["merge_s"] = merge;
    state.counters["merge_rows_per_s"] = pulled.pulled / merge;
    state.counters["merge_us_per_row"] = merge * 1e6 / pulled.pulled;
    state.counters["bulk_rows_per_s"] = 2.0 * cloud.catalogue / bulk;
    state.counters["merge_vs_bulk"] = (pulled.pulled / merge) / (2.0 * cloud.catalogue / bulk);
  }
}

// Queues the entries of `kPushSales` sales as a sale queues them: per sale two batch upserts
// with their lines, then the sale; each sale its own batches, so nothing folds.
void queueSales(CloudWorld& cloud, const std::vector<marovi::localcloud::testing::SqlRow>& batches,
                int round) {
  LocalDb& db = cloud.device->db();
  db.runUnit([&] {
    for (int sale = 0; sale < kPushSales; ++sale) {
      std::string saleId = marovi::newId();
      std::string now = marovi::nowIso();
      db.writeDb("INSERT INTO sales (id, branch_id, total, created_at) VALUES (?, ?, 2000, ?)",
                 {saleId, cloud.branchId, now});
      for (int line = 0; line < 2; ++line) {
        const auto& batch = batches[2 * sale + line];
        Json payload = {{"id", *batch[0]},          {"branch_id", cloud.branchId},
                        {"product_id", *batch[1]},  {"batch_number", *batch[2]},
                        {"quantity", 1000 - round}, {"cost_price", 500},
                        {"sale_price", 1000},       {"expiry_date", "2027-06-30"},
                        {"sync_version", 2 + round}};
        marovi::enqueue(db, marovi::systemClock(), "batches", *batch[0], "upsert", payload);
        std::string lineId = marovi::newId();
        marovi::enqueue(db, marovi::systemClock(), "sale_items", lineId, "insert",
                        {{"id", lineId},
                         {"sale_id", saleId},
                         {"batch_id", *batch[0]},
                         {"quantity", 1},
                         {"unit_price", 1000}});
      }
      marovi::enqueue(db, marovi::systemClock(), "sales", saleId, "insert",
                      {{"id", saleId},
                       {"branch_id", cloud.branchId},
                       {"total", 2000},
                       {"tender", 2000},
                       {"change_due", 0},
                       {"payment_method", "cash"},
                       {"created_at", now}});
    }
  });
}

void BM_Push(benchmark::State& state) {
  CloudWorld& cloud = world();
  auto batches = cloud.cloud.sql(
      "select id::text, product_id::text, batch_number from batches where branch_id = $1 "
      "order by id limit " +
          std::to_string(2 * kPushSales),
      {cloud.branchId});
  if (batches.size() < 2 * kPushSales) {
    state.SkipWithError("the catalogue is too small for the push");
    return;
  }
  int round = 0;
  for (auto _ : state) {
    queueSales(cloud, batches, round++);
    auto start = std::chrono::steady_clock::now();
    marovi::PushResult pushed = cloud.device->sync().pusher().pushQueue();
    double seconds = secondsSince(start);
    state.SetIterationTime(seconds);
    if (pushed.uploaded != 5 * kPushSales || pushed.failed != 0) {
      state.SkipWithError(("uploaded " + std::to_string(pushed.uploaded) + ", failed " +
                           std::to_string(pushed.failed))
                              .c_str());
      break;
    }
    state.counters["entries"] = pushed.uploaded;
    state.counters["entries_per_s"] = pushed.uploaded / seconds;
  }
}

BENCHMARK(BM_FirstPull)
    ->Arg(0)
    ->Arg(kLargeSales)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Push)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
