/*
 * Checks the schema through LocalDb: a fresh file's tables, columns, defaults, indexes and branch
 * identifier; that reopening changes nothing; that an old layout is upgraded with its defaults
 * filled in; when a first-run identifier is given; and that foreign keys are not enforced. Old
 * layouts are written with the raw SQLite API before LocalDb opens the folder, because any opening
 * through LocalDb applies the current schema.
 */
#include "core/data/schema.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <regex>

#include "core/data/local_db.h"
#include "core/testing/temp_dir.h"

namespace marovi {
namespace {

using testing::TempDir;

// Describes a table's columns in declaration order as one string. Each column is its name and
// type, NOT NULL when set, and = with the default's SQL text, e.g. "role TEXT ='operator'" or
// "quantity INTEGER =0".
std::string columnsOf(LocalDb& db, const std::string& table) {
  std::string list;
  for (auto& col : db.queryDb("SELECT name, type, dflt_value, \"notnull\" AS nn FROM "
                              "pragma_table_info(?) ORDER BY cid",
                              {table})) {
    if (!list.empty()) list += ", ";
    list += col["name"].get<std::string>() + " " + col["type"].get<std::string>();
    if (col["nn"] == 1) list += " NOT NULL";
    if (!col["dflt_value"].is_null()) list += " =" + col["dflt_value"].get<std::string>();
  }
  return list;
}

TEST(Schema, FreshDatabaseHasEveryTableWithItsColumnsInOrder) {
  TempDir dir;
  LocalDb db(dir.path());
  // Order matters here: tables are listed by rowid in sqlite_master, which follows creation order,
  // and columns by cid. supplier_approved_at is last in orders because the upgrade step appends
  // it.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"app_settings", "key TEXT, value TEXT"},
      {"branches", "id TEXT, account_id TEXT, name TEXT NOT NULL, lat REAL, lng REAL, "
                   "last_synced_at TEXT, updated_at TEXT"},
      {"products", "id TEXT, generic_name TEXT NOT NULL, brand_name TEXT, category TEXT, "
                   "formulation TEXT, requires_prescription INTEGER =0, barcode TEXT, updated_at "
                   "TEXT, default_expiry TEXT, default_cost_price REAL, default_sale_price REAL, "
                   "low_stock_threshold INTEGER =10, notify_threshold INTEGER =5"},
      {"batches", "id TEXT, branch_id TEXT, product_id TEXT NOT NULL, batch_number TEXT, "
                  "quantity INTEGER =0, cost_price REAL =0, sale_price REAL =0, expiry_date TEXT, "
                  "sync_version INTEGER =1, updated_at TEXT"},
      {"operators", "id TEXT, branch_id TEXT, name TEXT NOT NULL, pin_hash TEXT, role TEXT "
                    "='operator', created_at TEXT"},
      {"sales", "id TEXT, branch_id TEXT, operator_id TEXT, total REAL =0, discount REAL =0, tax "
                "REAL =0, tender REAL =0, change_due REAL =0, payment_method TEXT, payment_ref "
                "TEXT, created_at TEXT, synced INTEGER =0, sync_error TEXT"},
      {"sale_items", "id TEXT, sale_id TEXT NOT NULL, batch_id TEXT NOT NULL, quantity INTEGER "
                     "=0, unit_price REAL =0"},
      {"receipts", "id TEXT, sale_id TEXT NOT NULL, receipt_number TEXT NOT NULL, created_at TEXT"},
      {"shifts", "id TEXT, branch_id TEXT, operator_id TEXT, opened_at TEXT, closed_at TEXT, "
                 "expected_cash REAL =0, counted_cash REAL, synced INTEGER =0"},
      {"activity_log", "id TEXT, branch_id TEXT, operator_id TEXT, actor TEXT, action TEXT, "
                       "entity_type TEXT, entity_id TEXT, detail TEXT, created_at TEXT, synced "
                       "INTEGER =0"},
      {"sync_queue", "id TEXT, table_name TEXT, row_id TEXT, operation TEXT, payload TEXT, "
                     "created_at TEXT, attempts INTEGER =0"},
      {"notifications", "id TEXT, kind TEXT, title TEXT, body TEXT, route TEXT, action TEXT, "
                        "admin_only INTEGER =0, read INTEGER =0, created_at TEXT"},
      {"orders", "id TEXT, order_reference TEXT, supplier_name TEXT, currency TEXT ='TZS', status "
                 "TEXT ='pending', note TEXT, placed_at TEXT, confirmed_at TEXT, shipped_at TEXT, "
                 "delivered_at TEXT, cancelled_at TEXT, updated_at TEXT, supplier_approved_at "
                 "TEXT"},
      {"order_line_items", "id TEXT, order_id TEXT NOT NULL, product_name TEXT, quantity INTEGER "
                           "=0, unit_price REAL =0"},
      {"expenses", "id TEXT, branch_id TEXT, category TEXT NOT NULL, description TEXT, amount "
                   "REAL NOT NULL =0, expense_date TEXT NOT NULL, operator_id TEXT, created_at "
                   "TEXT, synced INTEGER =0, sync_error TEXT"},
  };
  auto tables = db.queryDb("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid");
  ASSERT_EQ(tables.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(tables[i]["name"], expected[i].first);
    EXPECT_EQ(columnsOf(db, expected[i].first), expected[i].second) << expected[i].first;
  }
  // sql IS NOT NULL drops the automatic indexes SQLite makes for primary keys, leaving the six
  // named ones in creation order.
  Rows indexes = db.queryDb(
      "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY rowid");
  std::vector<std::string> indexNames;
  for (const Row& index : indexes) indexNames.push_back(index["name"]);
  EXPECT_EQ(indexNames, (std::vector<std::string>{"sales_by_time", "sales_by_branch_time",
                                                  "sales_unsynced", "receipts_by_sale",
                                                  "sale_items_by_sale", "sale_items_by_batch"}));

  auto branch = db.queryDb("SELECT value FROM app_settings WHERE key = 'branch_id'");
  ASSERT_EQ(branch.size(), 1u);
  // The stored identifier must be a lowercase version-4 UUID wrapped in double quotes.
  EXPECT_TRUE(std::regex_match(
      branch[0]["value"].get<std::string>(),
      std::regex("\"[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\"")));
}

TEST(Schema, RunningAgainChangesNothing) {
  TempDir dir;
  // Collects every table and index definition and all settings, so a new column, index or
  // identifier would change the text.
  auto dump = [](LocalDb& db) {
    std::string all;
    for (auto& row : db.queryDb("SELECT sql FROM sqlite_master ORDER BY name")) all += row.dump();
    for (auto& row : db.queryDb("SELECT * FROM app_settings ORDER BY key")) all += row.dump();
    return all;
  };
  std::string first;
  {
    LocalDb db(dir.path());
    first = dump(db);
  }
  // Reopening the same folder reruns the whole schema procedure on the existing file.
  LocalDb again(dir.path());
  EXPECT_EQ(dump(again), first);
}

// An old device: products without the later columns, batches without number and time, orders
// without the approval time, and products already on the shelf.
TEST(Schema, UpgradesAnOldLayoutAndFillsTheThresholdDefaults) {
  TempDir dir;
  {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() / "marovi.db").c_str(), &raw), SQLITE_OK);
    // Three tables as an older device had them, plus two products that must keep their rows
    // through the upgrade.
    const char* old =
        "CREATE TABLE products (id TEXT PRIMARY KEY, generic_name TEXT NOT NULL, brand_name TEXT, "
        "category TEXT, requires_prescription INTEGER DEFAULT 0, barcode TEXT, updated_at TEXT);"
        "CREATE TABLE batches (id TEXT PRIMARY KEY, branch_id TEXT, product_id TEXT NOT NULL, "
        "quantity INTEGER DEFAULT 0, cost_price REAL DEFAULT 0, sale_price REAL DEFAULT 0, "
        "expiry_date TEXT, sync_version INTEGER DEFAULT 1);"
        "CREATE TABLE orders (id TEXT PRIMARY KEY, order_reference TEXT, supplier_name TEXT, "
        "currency TEXT DEFAULT 'TZS', status TEXT DEFAULT 'pending', note TEXT, placed_at TEXT, "
        "confirmed_at TEXT, shipped_at TEXT, delivered_at TEXT, cancelled_at TEXT, updated_at "
        "TEXT);"
        "INSERT INTO products (id, generic_name) VALUES ('p1', 'Amoxicillin'), ('p2', 'ORS');";
    ASSERT_EQ(sqlite3_exec(raw, old, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
  }
  // Opening the folder upgrades it: missing columns are appended and the other tables are created.
  LocalDb db(dir.path());
  auto rows = db.queryDb(
      "SELECT id, low_stock_threshold, notify_threshold, formulation FROM products ORDER BY id");
  ASSERT_EQ(rows.size(), 2u);
  for (auto& row : rows) {
    // ADD COLUMN with a DEFAULT gives existing rows that value. A column without one, such as
    // formulation, is NULL.
    EXPECT_EQ(row["low_stock_threshold"], 10);
    EXPECT_EQ(row["notify_threshold"], 5);
    EXPECT_TRUE(row["formulation"].is_null());
  }
  // The tail from default_expiry shows the added product columns after the older ones, in the
  // upgrade list's order.
  EXPECT_EQ(columnsOf(db, "products").substr(columnsOf(db, "products").rfind("default_expiry")),
            "default_expiry TEXT, default_cost_price REAL, default_sale_price REAL, "
            "low_stock_threshold INTEGER =10, notify_threshold INTEGER =5");
  // Batches and orders likewise gain their columns at the end.
  EXPECT_NE(columnsOf(db, "batches").find("batch_number TEXT, updated_at TEXT"), std::string::npos);
  EXPECT_NE(columnsOf(db, "orders").find("updated_at TEXT, supplier_approved_at TEXT"),
            std::string::npos);
}

TEST(Schema, FirstRunBranchIdentifierOnlyForDevicesWithoutOperatorsOrIdentifier) {
  struct Case {
    const char* name;
    const char* before;  // run on the old database before the reopening
    int expectedRows;
    const char* keptValue;
  };
  // The first LocalDb gives each folder an identifier. `before` then edits that database through
  // writeDb, and the reopening shows what the first-run step does with the result.
  const Case cases[] = {
      {"kept identifier",
       "DELETE FROM app_settings; INSERT INTO app_settings VALUES ('branch_id', '\"mine\"')", 1,
       "\"mine\""},
      {"device with operators",
       "DELETE FROM app_settings; INSERT INTO operators (id, name) VALUES ('o', 'x')", 0, nullptr},
  };
  for (const auto& c : cases) {
    TempDir dir;
    { LocalDb db(dir.path()); db.writeDb(c.before); }
    LocalDb db(dir.path());
    auto rows = db.queryDb("SELECT value FROM app_settings WHERE key = 'branch_id'");
    // A kept identifier leaves one row with its old value. A device with operators and no
    // identifier gets none, so zero rows.
    ASSERT_EQ(static_cast<int>(rows.size()), c.expectedRows) << c.name;
    if (c.keptValue) {
      EXPECT_EQ(rows[0]["value"], c.keptValue) << c.name;
    }
  }
}

TEST(Schema, ForeignKeysAreNotEnforced) {
  TempDir dir;
  LocalDb db(dir.path());
  db.writeDb("INSERT INTO products (id, generic_name) VALUES ('p', 'x')");
  db.writeDb("INSERT INTO batches (id, product_id) VALUES ('b', 'p')");
  // The batch still points at the deleted product, and the item below points at a sale and a batch
  // that never existed. Both succeed because foreign keys are off.
  EXPECT_NO_THROW(db.writeDb("DELETE FROM products WHERE id = 'p'"));
  EXPECT_NO_THROW(db.writeDb("INSERT INTO sale_items (id, sale_id, batch_id) VALUES ('i', 'none', "
                             "'none')"));
}

}  // namespace
}  // namespace marovi
