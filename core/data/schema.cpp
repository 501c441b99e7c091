/*
 * Creates and upgrades the local tables on a raw connection inside one BEGIN IMMEDIATE
 * transaction, in this order: tables, then the first-run branch identifier, then missing upgrade
 * columns, then indexes, then COMMIT. Each step is guarded by IF NOT EXISTS or a column check, so
 * rerunning it on the same file changes nothing. Any failure rolls the whole transaction back and
 * rethrows, leaving the file as it was. The helpers turn each engine failure into a thrown error
 * through throwSqliteError.
 */
#include "core/data/schema.h"

#include <sqlite3.h>

#include "core/data/sqlite_error.h"
#include "core/base/ids.h"

namespace marovi {
namespace {

struct TableSql {
  const char* name;
  const char* create;
};

// Column order is part of the stored file's layout; never reorder, rename or retype a column.
constexpr TableSql kTables[] = {
    {"app_settings",
     "CREATE TABLE IF NOT EXISTS app_settings (key TEXT PRIMARY KEY, value TEXT)"},
    {"branches",
     "CREATE TABLE IF NOT EXISTS branches (id TEXT PRIMARY KEY, account_id TEXT, name TEXT NOT "
     "NULL, lat REAL, lng REAL, last_synced_at TEXT, updated_at TEXT)"},
    {"products",
     "CREATE TABLE IF NOT EXISTS products (id TEXT PRIMARY KEY, generic_name TEXT NOT NULL, "
     "brand_name TEXT, category TEXT, formulation TEXT, requires_prescription INTEGER DEFAULT 0, "
     "barcode TEXT, updated_at TEXT, default_expiry TEXT, default_cost_price REAL, "
     "default_sale_price REAL, low_stock_threshold INTEGER DEFAULT 10, notify_threshold INTEGER "
     "DEFAULT 5)"},
    {"batches",
     "CREATE TABLE IF NOT EXISTS batches (id TEXT PRIMARY KEY, branch_id TEXT, product_id TEXT NOT "
     "NULL REFERENCES products(id), batch_number TEXT, quantity INTEGER DEFAULT 0, cost_price "
     "REAL DEFAULT 0, sale_price REAL DEFAULT 0, expiry_date TEXT, sync_version INTEGER DEFAULT "
     "1, updated_at TEXT)"},
    {"operators",
     "CREATE TABLE IF NOT EXISTS operators (id TEXT PRIMARY KEY, branch_id TEXT, name TEXT NOT "
     "NULL, pin_hash TEXT, role TEXT DEFAULT 'operator', created_at TEXT)"},
    {"sales",
     "CREATE TABLE IF NOT EXISTS sales (id TEXT PRIMARY KEY, branch_id TEXT, operator_id TEXT, "
     "total REAL DEFAULT 0, discount REAL DEFAULT 0, tax REAL DEFAULT 0, tender REAL DEFAULT 0, "
     "change_due REAL DEFAULT 0, payment_method TEXT, payment_ref TEXT, created_at TEXT, synced "
     "INTEGER DEFAULT 0, sync_error TEXT)"},
    {"sale_items",
     "CREATE TABLE IF NOT EXISTS sale_items (id TEXT PRIMARY KEY, sale_id TEXT NOT NULL "
     "REFERENCES sales(id), batch_id TEXT NOT NULL REFERENCES batches(id), quantity INTEGER "
     "DEFAULT 0, unit_price REAL DEFAULT 0)"},
    {"receipts",
     "CREATE TABLE IF NOT EXISTS receipts (id TEXT PRIMARY KEY, sale_id TEXT NOT NULL REFERENCES "
     "sales(id), receipt_number TEXT NOT NULL, created_at TEXT)"},
    {"shifts",
     "CREATE TABLE IF NOT EXISTS shifts (id TEXT PRIMARY KEY, branch_id TEXT, operator_id TEXT, "
     "opened_at TEXT, closed_at TEXT, expected_cash REAL DEFAULT 0, counted_cash REAL, synced "
     "INTEGER DEFAULT 0)"},
    {"activity_log",
     "CREATE TABLE IF NOT EXISTS activity_log (id TEXT PRIMARY KEY, branch_id TEXT, operator_id "
     "TEXT, actor TEXT, action TEXT, entity_type TEXT, entity_id TEXT, detail TEXT, created_at "
     "TEXT, synced INTEGER DEFAULT 0)"},
    {"sync_queue",
     "CREATE TABLE IF NOT EXISTS sync_queue (id TEXT PRIMARY KEY, table_name TEXT, row_id TEXT, "
     "operation TEXT, payload TEXT, created_at TEXT, attempts INTEGER DEFAULT 0)"},
    {"notifications",
     "CREATE TABLE IF NOT EXISTS notifications (id TEXT PRIMARY KEY, kind TEXT, title TEXT, body "
     "TEXT, route TEXT, action TEXT, admin_only INTEGER DEFAULT 0, read INTEGER DEFAULT 0, "
     "created_at TEXT)"},
    {"orders",
     "CREATE TABLE IF NOT EXISTS orders (id TEXT PRIMARY KEY, order_reference TEXT, supplier_name "
     "TEXT, currency TEXT DEFAULT 'TZS', status TEXT DEFAULT 'pending', note TEXT, placed_at "
     "TEXT, confirmed_at TEXT, shipped_at TEXT, delivered_at TEXT, cancelled_at TEXT, updated_at "
     "TEXT)"},
    {"order_line_items",
     "CREATE TABLE IF NOT EXISTS order_line_items (id TEXT PRIMARY KEY, order_id TEXT NOT NULL "
     "REFERENCES orders(id), product_name TEXT, quantity INTEGER DEFAULT 0, unit_price REAL "
     "DEFAULT 0)"},
    {"expenses",
     "CREATE TABLE IF NOT EXISTS expenses (id TEXT PRIMARY KEY, branch_id TEXT, category TEXT NOT "
     "NULL, description TEXT, amount REAL NOT NULL DEFAULT 0, expense_date TEXT NOT NULL, "
     "operator_id TEXT, created_at TEXT, synced INTEGER DEFAULT 0, sync_error TEXT)"},
};

// One column to add when it is absent. The type text may include a DEFAULT and is pasted after the
// column name.
struct UpgradeColumn {
  const char* table;
  const char* column;
  const char* type;
};

// Columns that older layouts lack, added in this order.
constexpr UpgradeColumn kUpgrades[] = {
    {"products", "formulation", "TEXT"},
    {"products", "default_expiry", "TEXT"},
    {"products", "default_cost_price", "REAL"},
    {"products", "default_sale_price", "REAL"},
    {"batches", "batch_number", "TEXT"},
    {"batches", "updated_at", "TEXT"},
    {"orders", "supplier_approved_at", "TEXT"},
    {"products", "low_stock_threshold", "INTEGER DEFAULT 10"},
    {"products", "notify_threshold", "INTEGER DEFAULT 5"},
};

// Indexes added after the tables, in this order. The dashboard and the records read a branch's
// sales by time, the sales still waiting for the cloud, and a sale's receipt and items, and find
// the sales of a product's batches; without these each of those reads scans every sale or item.
constexpr const char* kIndexes[] = {
    "CREATE INDEX IF NOT EXISTS sales_by_time ON sales (created_at, id)",
    "CREATE INDEX IF NOT EXISTS sales_by_branch_time ON sales (branch_id, created_at)",
    "CREATE INDEX IF NOT EXISTS sales_unsynced ON sales (branch_id) WHERE synced = 0",
    "CREATE INDEX IF NOT EXISTS receipts_by_sale ON receipts (sale_id)",
    "CREATE INDEX IF NOT EXISTS sale_items_by_sale ON sale_items (sale_id)",
    "CREATE INDEX IF NOT EXISTS sale_items_by_batch ON sale_items (batch_id)",
};

// Throws the connection's latest error code with its message, and never returns.
[[noreturn]] void fail(sqlite3* db) { throwSqliteError(db, sqlite3_errcode(db)); }

// Runs one or more statements that return no rows, and throws on the first failure.
void exec(sqlite3* db, const std::string& sql) {
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail(db);
}

// Runs a one-row, one-column integer query.
std::int64_t scalar(sqlite3* db, const char* sql) {
  // Returns 0 when the query gives no row. The statement is finalized before any throw, so it is
  // not leaked.
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) fail(db);
  std::int64_t value = 0;
  int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) value = sqlite3_column_int64(stmt, 0);
  sqlite3_finalize(stmt);
  // A row or a clean end counts as success; any other step result throws.
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail(db);
  return value;
}

bool hasColumn(sqlite3* db, const char* table, const char* column) {
  std::string sql = std::string("SELECT COUNT(*) FROM pragma_table_info('") + table +
                    "') WHERE name = '" + column + "'";
  return scalar(db, sql.c_str()) > 0;
}

// Gives an identifier only to a device with no operators and no branch_id setting. Either one
// marks the device as set up, so an existing value is never replaced.
void giveFirstRunBranchId(sqlite3* db) {
  if (scalar(db, "SELECT COUNT(*) FROM operators") > 0) return;
  if (scalar(db, "SELECT COUNT(*) FROM app_settings WHERE key = 'branch_id'") > 0) return;
  // Stored with double quotes around it, the form a JSON string takes.
  std::string value = "\"" + newId() + "\"";
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "INSERT INTO app_settings (key, value) VALUES ('branch_id', ?)", -1,
                         &stmt, nullptr) != SQLITE_OK) {
    fail(db);
  }
  // SQLITE_TRANSIENT makes SQLite copy the text, since value is a local.
  sqlite3_bind_text(stmt, 1, value.c_str(), -1, SQLITE_TRANSIENT);
  int rc = sqlite3_step(stmt);
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) fail(db);
}

}  // namespace

void createSchema(sqlite3* db) {
  // IMMEDIATE takes the write lock at once, so a connection holding the file makes this wait or
  // fail here, before any table is touched.
  exec(db, "BEGIN IMMEDIATE");
  try {
    // CREATE TABLE IF NOT EXISTS leaves an older table as it is, without its later columns; the
    // upgrade step adds those.
    for (const auto& table : kTables) exec(db, table.create);
    // Runs after the tables exist, because it reads operators and app_settings.
    giveFirstRunBranchId(db);
    // On a fresh file most upgrade columns already come from kTables and are skipped. The orders
    // CREATE lacks supplier_approved_at, so it is always added here and ends up last. An added
    // column with a DEFAULT fills existing rows: older products get low_stock_threshold 10.
    for (const auto& upgrade : kUpgrades) {
      if (hasColumn(db, upgrade.table, upgrade.column)) continue;
      exec(db, std::string("ALTER TABLE ") + upgrade.table + " ADD COLUMN " + upgrade.column +
                   " " + upgrade.type);
    }
    // Indexes come last, once every column they may name exists.
    for (const char* index : kIndexes) exec(db, index);
    exec(db, "COMMIT");
  } catch (...) {
    // Undoes every step, ALTER TABLE included. Its own result is ignored, so the original error is
    // the one rethrown.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

}  // namespace marovi
