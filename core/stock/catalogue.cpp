/*
 * Writes and reads medicines and branch stock lots in the local database and computes the stock
 * rules from plain rows. Form fields become positional parameters through editableValues and the
 * helpers above it. Each write runs inside db.runUnit, re-reads the row with the shared column
 * lists and queues that stored form. The remaining functions total quantities per product, test
 * low stock, turn "YYYY-MM-DD" texts into midnight-UTC instants for the expiry checks, and reshape
 * cloud JSON rows into local column sets.
 */
#include "core/stock/catalogue.h"

#include <cctype>

#include "core/base/error.h"
#include "core/base/ids.h"
#include "core/base/text.h"
#include "core/data/sync_queue.h"

namespace marovi {
namespace {

// Milliseconds in a day of 24 hours; expiry arithmetic counts in whole units of this.
constexpr std::int64_t kDayMs = 86400000;

// These thirteen columns are in positional order: id, then the eleven values from editableValues,
// then updated_at. createProduct's placeholders depend on this order.
constexpr const char* kProductColumns =
    "id, generic_name, brand_name, category, formulation, requires_prescription, barcode, "
    "default_expiry, default_cost_price, default_sale_price, low_stock_threshold, "
    "notify_threshold, updated_at";
// addBatch's insert leaves sync_version out, so the stored value comes from the table.
constexpr const char* kBatchColumns =
    "id, branch_id, product_id, batch_number, quantity, cost_price, sale_price, expiry_date, "
    "sync_version, updated_at";

// Not trimmed, so an empty text is stored as the empty text, not NULL.
Json orNull(const std::optional<std::string>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// Empty after trimming counts as absent.
Json trimmedOrNull(const std::optional<std::string>& value) {
  // For example, "  " gives NULL and " B12 " gives "B12".
  if (!value) return nullptr;
  std::string text = trimmed(*value);
  return text.empty() ? Json(nullptr) : Json(text);
}

Json priceOrNull(const std::optional<double>& price) {
  // A price of 0 gives NULL, meaning no default price; any other value, negatives included, is
  // kept.
  return price && *price != 0 ? Json(*price) : Json(nullptr);
}

std::int64_t thresholdOr(const std::optional<std::int64_t>& entered, std::int64_t fallback) {
  // An entry of 0 or none takes the fallback, so 0 for low stock becomes 10.
  return entered && *entered != 0 ? *entered : fallback;
}

// The eleven editable columns, `generic_name` to `notify_threshold`, in column order.
Params editableValues(const ProductFields& fields) {
  std::string name = trimmed(fields.genericName);
  // The check runs before any unit starts, so a blank name throws with nothing written.
  if (name.empty()) throw Error("Generic name is required.", ErrorKind::InvalidInput);
  return {name,
          trimmed(fields.brandName.value_or("")),
          fields.category.value_or(""),
          orNull(fields.formulation),
          fields.requiresPrescription ? 1 : 0,
          fields.barcode ? Json(trimmed(*fields.barcode)) : Json(nullptr),
          trimmedOrNull(fields.defaultExpiry),
          priceOrNull(fields.defaultCostPrice),
          priceOrNull(fields.defaultSalePrice),
          thresholdOr(fields.lowStockThreshold, kDefaultLowStockThreshold),
          thresholdOr(fields.notifyThreshold, kDefaultNotifyThreshold)};
}

std::optional<Row> fetchRow(LocalDb& db, const char* table, const char* columns,
                            const std::string& id) {
  // The table and column names are pasted into the SQL and only the id is bound, so callers pass
  // the constants above.
  Rows rows =
      db.queryDb(std::string("SELECT ") + columns + " FROM " + table + " WHERE id = ?", {id});
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Moves January and February into the previous year, so each year runs from March and a leap day
  // falls at its end.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // doy counts days from March 1: month 3 maps to 0 and month 1 to 10.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  // C++ division truncates toward zero, so the quotient is lowered when the signs differ and there
  // is a remainder: floorDiv(-1, kDayMs) is -1, not 0.
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

Json valueOr(const Json& row, const char* column, const Json& fallback) {
  auto found = row.find(column);
  // Missing and null both take the fallback, and any other value passes through with its type
  // unchanged.
  return found == row.end() || found->is_null() ? fallback : *found;
}

Json asIs(const Json& row, const char* column) { return valueOr(row, column, nullptr); }

Json flag(const Json& row, const char* column) {
  auto found = row.find(column);
  // Only a JSON true gives 1; a number 1 or the text "true" gives 0.
  return found != row.end() && found->is_boolean() && found->get<bool>() ? 1 : 0;
}

}  // namespace

BranchStock loadBranchStock(LocalDb& db, const std::string& branchId) {
  std::string select = std::string("SELECT ") + kProductColumns + " FROM products ";
  // A product is listed once it has any batch in the branch, even one at quantity 0.
  return {db.queryDb(select + "WHERE id IN (SELECT product_id FROM batches WHERE branch_id = ?) "
                              "ORDER BY generic_name",
                     {branchId}),
          db.queryDb(std::string("SELECT ") + kBatchColumns +
                         " FROM batches WHERE branch_id = ? ORDER BY rowid",
                     {branchId}),
          db.queryDb(select + "ORDER BY generic_name")};
}

std::map<std::string, std::int64_t> stockTotals(const Rows& batches) {
  std::map<std::string, std::int64_t> totals;
  for (const Row& batch : batches) {
    const Json& product = batch.value("product_id", Json());
    // Rows without a text product_id are skipped rather than totalled under a null key.
    if (!product.is_string()) continue;
    const Json& quantity = batch.value("quantity", Json());
    totals[product.get<std::string>()] += quantity.is_number() ? quantity.get<std::int64_t>() : 0;
  }
  return totals;
}

std::int64_t stockTotal(const std::string& productId, const Rows& batches) {
  // Totals for the whole list are built first; a product with no batches there gives 0.
  auto totals = stockTotals(batches);
  auto found = totals.find(productId);
  return found == totals.end() ? 0 : found->second;
}

bool isLowStock(const Row& product, std::int64_t total) {
  Json threshold = product.value("low_stock_threshold", Json());
  std::int64_t limit = threshold.is_number() ? threshold.get<std::int64_t>() : 0;
  // Comparison is at or below: with the limit 10, a total of 10 is low and 11 is not.
  return total <= (limit == 0 ? kDefaultLowStockThreshold : limit);
}

std::optional<std::int64_t> expiryInstantMs(const Json& expiryDate) {
  if (!expiryDate.is_string()) return std::nullopt;
  const std::string& text = expiryDate.get_ref<const std::string&>();
  // Checks only the shape: exactly ten characters with dashes at positions 4 and 7.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
  }
  // Every digit position has been checked, so these conversions see only digits.
  int year = std::stoi(text.substr(0, 4));
  unsigned month = std::stoul(text.substr(5, 2));
  unsigned day = std::stoul(text.substr(8, 2));
  // Only these coarse ranges are checked before the date is converted.
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  return daysFromCivil(year, month, day) * kDayMs;
}

std::optional<std::int64_t> daysToExpiry(const Json& expiryDate, std::int64_t nowMs) {
  auto instant = expiryInstantMs(expiryDate);
  if (!instant) return std::nullopt;
  // Examples: 1 ms before the instant gives floorDiv(-1, day) = -1, so 1. At the instant and up to
  // a day after it gives 0, and a full day after gives -1.
  return -floorDiv(nowMs - *instant, kDayMs);  // the ceiling of (instant - now) / day
}

bool isPastExpiry(const Json& expiryDate, std::int64_t nowMs) {
  auto instant = expiryInstantMs(expiryDate);
  // The instant itself already counts as past; an invalid or missing date gives false.
  return instant && nowMs >= *instant;
}

std::string createProduct(LocalDb& db, Clock& clock, const ProductFields& fields) {
  std::string id = newId();
  // Built before the unit, so an empty name throws with nothing written; id goes first and the
  // timestamp last to fill the thirteen placeholders.
  Params values = editableValues(fields);
  values.insert(values.begin(), id);
  values.push_back(isoFromEpochMs(clock.nowMs()));
  db.runUnit([&] {
    db.writeDb(std::string("INSERT INTO products (") + kProductColumns +
                   ") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
               values);
    // The row was inserted in this same unit, so the re-read is expected to find it, and the
    // queued insert carries the columns as stored.
    enqueue(db, clock, "products", id, "insert", *fetchRow(db, "products", kProductColumns, id));
  });
  return id;
}

void updateProduct(LocalDb& db, Clock& clock, const std::string& id, const ProductFields& fields) {
  Params values = editableValues(fields);
  values.push_back(isoFromEpochMs(clock.nowMs()));
  // Trails updated_at, then the id for the WHERE clause.
  values.push_back(id);
  db.runUnit([&] {
    db.writeDb(
        "UPDATE products SET generic_name = ?, brand_name = ?, category = ?, formulation = ?, "
        "requires_prescription = ?, barcode = ?, default_expiry = ?, default_cost_price = ?, "
        "default_sale_price = ?, low_stock_threshold = ?, notify_threshold = ?, updated_at = ? "
        "WHERE id = ?",
        values);
    auto stored = fetchRow(db, "products", kProductColumns, id);
    // An unknown id updates nothing, so the re-read fails and the throw comes from inside the
    // unit.
    if (!stored) throw Error("Product not found.", ErrorKind::NotFound);
    enqueue(db, clock, "products", id, "update", *stored);
  });
}

std::string addBatch(LocalDb& db, Clock& clock, const std::string& branchId,
                     const std::string& productId, const BatchFields& fields) {
  // Only the quantity is checked; prices are stored as given.
  if (fields.quantity < 1) {
    throw Error("Quantity must be at least 1.", ErrorKind::InvalidInput);
  }
  std::string id = newId();
  db.runUnit([&] {
    db.writeDb(
        "INSERT INTO batches (id, branch_id, product_id, batch_number, quantity, cost_price, "
        "sale_price, expiry_date, updated_at) VALUES (?,?,?,?,?,?,?,?,?)",
        {id, branchId, productId, trimmedOrNull(fields.batchNumber), fields.quantity,
         fields.costPrice, fields.salePrice, trimmedOrNull(fields.expiryDate),
         isoFromEpochMs(clock.nowMs())});
    enqueue(db, clock, "batches", id, "insert", *fetchRow(db, "batches", kBatchColumns, id));
  });
  return id;
}

void setBatchQuantity(LocalDb& db, Clock& clock, const std::string& batchId,
                      std::int64_t newQuantity, const std::string& branchId) {
  // 0 is allowed, so a batch can be emptied but remain listed.
  if (newQuantity < 0) throw Error("Stock cannot go below 0.", ErrorKind::InvalidInput);
  db.runUnit([&] {
    db.writeDb("UPDATE batches SET quantity = ?, updated_at = ? WHERE id = ?",
               {newQuantity, isoFromEpochMs(clock.nowMs()), batchId});
    auto stored = fetchRow(db, "batches", kBatchColumns, batchId);
    if (!stored) throw Error("Batch not found.", ErrorKind::NotFound);
    Json payload = *stored;
    payload.erase("sync_version");  // the cloud row keeps the version it has
    // The caller's branch replaces the stored branch_id in the payload; the stored row is
    // unchanged.
    payload["branch_id"] = branchId;
    enqueue(db, clock, "batches", batchId, "update", payload);
  });
}

Json productFromCloud(const Json& row) {
  // No threshold keys are produced, and the brand and category fall back to "" as local writes do.
  return {{"id", asIs(row, "id")},
          {"generic_name", asIs(row, "generic_name")},
          {"brand_name", valueOr(row, "brand_name", "")},
          {"category", valueOr(row, "category", "")},
          {"formulation", asIs(row, "formulation")},
          {"requires_prescription", flag(row, "requires_prescription")},
          {"barcode", asIs(row, "barcode")},
          {"default_expiry", asIs(row, "default_expiry")},
          {"default_cost_price", asIs(row, "default_cost_price")},
          {"default_sale_price", asIs(row, "default_sale_price")},
          {"updated_at", asIs(row, "updated_at")}};
}

Json batchFromCloud(const Json& row) {
  // A missing or null quantity or price becomes 0, and a missing sync_version becomes 1.
  return {{"id", asIs(row, "id")},
          {"branch_id", asIs(row, "branch_id")},
          {"product_id", asIs(row, "product_id")},
          {"batch_number", asIs(row, "batch_number")},
          {"quantity", valueOr(row, "quantity", 0)},
          {"cost_price", valueOr(row, "cost_price", 0)},
          {"sale_price", valueOr(row, "sale_price", 0)},
          {"expiry_date", asIs(row, "expiry_date")},
          {"sync_version", valueOr(row, "sync_version", 1)},
          {"updated_at", asIs(row, "updated_at")}};
}

}  // namespace marovi
