/*
 * Builds a benchmark database by writing generated rows straight through SQLite rather than
 * through LocalDb's own calls. LocalDb first creates the schema in `dataDir`, and then a raw
 * connection fills it in two stages. One transaction writes every product and batch. Then sales,
 * their lines and their receipts are added in chunks until the file reaches the byte target or the
 * sale cap. Every id is derived from a row counter, so the same shape always gives the same data.
 */
#include "bench/pharmacy_data.h"

#include <sqlite3.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "core/data/local_db.h"

namespace marovi::bench {
namespace {

// Runs one or more statements; SQLite's message, or "unknown" when it gives none, is freed and
// rethrown as std::runtime_error.
void exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : "unknown";
    sqlite3_free(error);
    throw std::runtime_error(message);
  }
}

}  // namespace

std::int64_t fillPharmacyData(const std::filesystem::path& dataDir, std::int64_t targetBytes,
                              std::int64_t maxSales, PharmacyShape shape) {
  const std::string products = std::to_string(shape.products);
  const std::string batches = std::to_string(shape.batches);
  const std::string interval = std::to_string(shape.saleIntervalSeconds);
  const std::string lines = std::to_string(shape.linesPerSale);
  { LocalDb schema(dataDir); schema.initDb(); }
  auto file = dataDir / LocalDb::kFileName;
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) throw std::runtime_error("open failed");
  // Durability is given up for speed while generating; the checkpoint at the end folds the
  // write-ahead log back into the file.
  exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF");
  // Batch i belongs to product 1 + i % products, so with 20,000 products b20000 goes to p1.
  // Barcodes are '6' plus twelve zero-padded digits: p42 gets 6000000000042.
  exec(db,
       "BEGIN;"
       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + products + ") "
       "INSERT INTO products (id, generic_name, brand_name, category, formulation, barcode, "
       "updated_at, default_sale_price) SELECT 'p' || i, 'Generic medicine ' || i, 'Brand ' || i, "
       "'Antibiotics', 'Tablet', printf('6%012d', i), '2025-01-01T00:00:00.000Z', 1000 + i FROM n;"
       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + batches + ") "
       "INSERT INTO batches (id, branch_id, product_id, batch_number, quantity, cost_price, "
       "sale_price, expiry_date, updated_at) SELECT 'b' || i, 'branch', 'p' || (1 + i % " +
           products + "), "
       "'LOT-' || i, 1000000, 500, 1000, '2027-06-30', '2025-01-01T00:00:00.000Z' FROM n;"
       "COMMIT;");
  std::int64_t sales = 0;
  // Each round measures the file as page_count * page_size before deciding whether to add another
  // chunk.
  for (;;) {
    sqlite3_int64 pages = 0;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT page_count * page_size FROM pragma_page_count, pragma_page_size",
                       -1, &stmt, nullptr);
    if (sqlite3_step(stmt) == SQLITE_ROW) pages = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    if (pages >= targetBytes || sales >= maxSales) break;
    // About 900 bytes per sale with its lines and receipt: small steps near the target.
    std::int64_t chunk = std::min(
        std::clamp<std::int64_t>((targetBytes - pages) / 900, 50, 20000), maxSales - sales);
    // This chunk writes sales from+1 to to. With 94,371,840 bytes still missing, the chunk is
    // 104,857, clamped to 20,000; with 20,000 bytes missing it is 22, raised to 50.
    std::string from = std::to_string(sales);
    std::string to = std::to_string(sales + chunk);
    // Sale i is stamped at 1700000000 + i * interval seconds. Its line k takes batch 1 + (i * k) %
    // batches, and its receipt number is RCP-i.
    exec(db,
         "BEGIN;"
         "WITH RECURSIVE n(i) AS (SELECT " + from + " + 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
             to + ") INSERT INTO sales (id, branch_id, operator_id, total, tender, change_due, "
             "payment_method, created_at, synced) SELECT printf('%08d-0000-4000-8000-%012d', i, i), "
             "'branch', 'operator', 5000, 10000, 5000, 'cash', "
             "strftime('%Y-%m-%dT%H:%M:%fZ', 1700000000 + i * " + interval + ", 'unixepoch'), 1 FROM n;"
         "WITH RECURSIVE n(i) AS (SELECT " + from + " + 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
             to + "), l(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM l WHERE k < " + lines +
             ") INSERT INTO sale_items (id, "
             "sale_id, batch_id, quantity, unit_price) SELECT printf('%08d-%04d-4000-8000-%012d', "
             "i, k, i), printf('%08d-0000-4000-8000-%012d', i, i), 'b' || (1 + (i * k) % " + batches +
             "), "
             "1, 1000 FROM n, l;"
         "WITH RECURSIVE n(i) AS (SELECT " + from + " + 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
             to + ") INSERT INTO receipts (id, sale_id, receipt_number, created_at) SELECT "
             "printf('r%08d', i), printf('%08d-0000-4000-8000-%012d', i, i), 'RCP-' || i, "
             "'2025-01-01T00:00:00.000Z' FROM n;"
         "COMMIT;");
    sales += chunk;
  }
  // TRUNCATE empties the log, so the database file alone holds every row.
  exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
  return sales;
}

}  // namespace marovi::bench
