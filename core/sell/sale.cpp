/*
 * Serves the sales counter. loadCounterStock reads products, in-stock batches and the tax rate
 * into a CounterStock, which lookupCode, searchStock and pickFromSearch pair into
 * product-and-batch entries without touching the database. cartTotals prices a cart from the
 * stored batches. completeSale checks the request, rechecks each batch, and writes the sale,
 * items, stock decrements, receipt and sync_queue entries inside one LocalDb unit. Rows are read
 * leniently: a missing or wrongly typed column reads as empty text or a fallback number.
 */
#include "core/sell/sale.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>
#include <map>

#include "core/base/error.h"
#include "core/base/ids.h"
#include "core/base/text.h"
#include "core/data/sync_queue.h"
#include "core/stock/catalogue.h"

namespace marovi {
namespace {

// Matched exactly by requireWellFormed, so "Cash" is refused.
constexpr std::array<const char*, 4> kPaymentMethods = {"cash", "card", "mobile_money",
                                                        "insurance"};
// Rounding of sums of decimal amounts must not turn an exact discount into a refusal.
constexpr double kAmountTolerance = 1e-9;

std::string textOf(const Row& row, const char* column) {
  auto found = row.find(column);
  return found != row.end() && found->is_string() ? found->get<std::string>() : std::string();
}

double numberOr(const Row& row, const char* column, double fallback) {
  auto found = row.find(column);
  return found != row.end() && found->is_number() ? found->get<double>() : fallback;
}

std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Scans in loaded order; the first row with the id wins, and nullptr means none.
const Row* findById(const Rows& rows, const std::string& id) {
  for (const Row& row : rows) {
    if (textOf(row, "id") == id) return &row;
  }
  return nullptr;
}

// Unexpired batches first, soonest expiry first (none counts as never), then loaded order.
std::optional<StockEntry> withFirstSaleableBatch(const CounterStock& stock, const Row& product) {
  const std::string productId = textOf(product, "id");
  const Row* chosen = nullptr;
  const Row* firstExpired = nullptr;
  // A missing or unreadable expiry counts as the largest instant, so dated batches come before
  // undated ones. The strict comparison keeps the earlier-loaded batch on a tie.
  auto expiresAt = [](const Row& batch) {
    return expiryInstantMs(batch.value("expiry_date", Json()))
        .value_or(std::numeric_limits<std::int64_t>::max());
  };
  for (const Row& batch : stock.batches) {
    if (textOf(batch, "product_id") != productId) continue;
    if (batch.value("expired", false)) {
      if (!firstExpired) firstExpired = &batch;
    } else if (!chosen || expiresAt(batch) < expiresAt(*chosen)) {
      chosen = &batch;
    }
  }
  // An expired batch is returned only when the product has no unexpired one, so the product is
  // still found; completeSale rechecks the stored expiry and refuses it.
  if (!chosen) chosen = firstExpired;
  if (!chosen) return std::nullopt;
  return StockEntry{product, *chosen};
}

bool productMatches(const Row& product, const std::string& loweredQuery) {
  // The query must already be lower-cased; each non-empty column is lowered and searched for the
  // query as a substring.
  for (const char* column : {"generic_name", "brand_name", "barcode"}) {
    std::string value = textOf(product, column);
    if (!value.empty() && lowered(value).find(loweredQuery) != std::string::npos) return true;
  }
  return false;
}

// A batch as stored, with its product's name (none when the product is missing).
Row storedBatch(LocalDb& db, const std::string& batchId) {
  // The LEFT JOIN keeps a batch whose product row is missing, with a null generic_name that
  // productName shows as "Unknown product".
  Rows rows = db.queryDb(
      "SELECT b.id, b.branch_id, b.product_id, b.batch_number, b.quantity, b.cost_price, "
      "b.sale_price, b.expiry_date, b.sync_version, b.updated_at, p.generic_name "
      "FROM batches b LEFT JOIN products p ON p.id = b.product_id WHERE b.id = ?",
      {batchId});
  if (rows.empty()) throw Error("A batch in the cart no longer exists.", ErrorKind::NotFound);
  return rows.front();
}

std::string productName(const Row& batch) {
  std::string name = textOf(batch, "generic_name");
  return name.empty() ? "Unknown product" : name;
}

double taxRateOf(SettingsStore& settings) { return taxRateFrom(settings.getSetting("tax_rate")); }

// Every line must be sellable now: not past expiry, and not more units (over all lines of the
// same batch) than the batch holds.
void requireSellable(const std::vector<Row>& batches, const std::vector<CartLine>& lines,
                     std::int64_t nowMs) {
  // Counts the units asked per batch id over all lines. Two lines of 3 from a batch holding 5 pass
  // the first check (3) and fail the second (6 > 5).
  std::map<std::string, std::int64_t> asked;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Row& batch = batches[i];
    if (isPastExpiry(batch.value("expiry_date", Json()), nowMs)) {
      std::string number = textOf(batch, "batch_number");
      throw Error(productName(batch) + (number.empty() ? "" : " (batch " + number + ")") +
                      " expired on " + textOf(batch, "expiry_date") + " and cannot be sold.",
                  ErrorKind::InvalidInput);
    }
    // A missing or non-number quantity counts as 0, and a fraction is cut toward zero.
    auto left = static_cast<std::int64_t>(numberOr(batch, "quantity", 0));
    if ((asked[lines[i].batchId] += lines[i].quantity) > left) {
      throw Error("Not enough stock of " + productName(batch) + ": " + std::to_string(left) +
                      (left == 1 ? " unit" : " units") + " left.",
                  ErrorKind::InvalidInput);
    }
  }
}

// batches is index-aligned with lines; a missing sale_price prices the line at 0.
std::vector<PricedLine> priced(const std::vector<Row>& batches,
                               const std::vector<CartLine>& lines) {
  std::vector<PricedLine> result;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    result.push_back({numberOr(batches[i], "sale_price", 0), lines[i].quantity});
  }
  return result;
}

// Checks only the request's shape; stock and expiry are checked in completeSale against the stored
// rows.
void requireWellFormed(const SaleRequest& request) {
  if (request.lines.empty()) throw Error("The cart is empty.", ErrorKind::InvalidInput);
  if (std::find(kPaymentMethods.begin(), kPaymentMethods.end(), request.paymentMethod) ==
      kPaymentMethods.end()) {
    throw Error("Unknown payment method: " + request.paymentMethod, ErrorKind::InvalidInput);
  }
  for (const CartLine& line : request.lines) {
    if (line.quantity < 1) throw Error("Quantity must be at least 1.", ErrorKind::InvalidInput);
  }
}

}  // namespace

// A finite, non-negative number is used as is, 0 included. A text such as "18", a negative number
// or a missing setting gives kDefaultTaxRate.
double taxRateFrom(const std::optional<nlohmann::json>& setting) {
  if (setting && setting->is_number()) {
    double rate = setting->get<double>();
    if (std::isfinite(rate) && rate >= 0) return rate;
  }
  return kDefaultTaxRate;
}

CounterStock loadCounterStock(LocalDb& db, SettingsStore& settings, std::int64_t nowMs) {
  CounterStock stock;
  // ORDER BY rowid fixes the loaded order that the tie-breaks and first-match rules rely on.
  stock.products = db.queryDb(
      "SELECT id, generic_name, brand_name, category, formulation, requires_prescription, "
      "barcode, default_expiry, default_cost_price, default_sale_price, low_stock_threshold, "
      "notify_threshold, updated_at FROM products ORDER BY rowid");
  // Sold-out batches are never loaded, so they never show at the counter.
  stock.batches = db.queryDb(
      "SELECT id, branch_id, product_id, batch_number, quantity, cost_price, sale_price, "
      "expiry_date, sync_version, updated_at FROM batches WHERE quantity > 0 ORDER BY rowid");
  for (Row& batch : stock.batches) {
    // The expired flag is fixed at nowMs, so a stock loaded before an expiry keeps that batch
    // unexpired until it is reloaded.
    batch["expired"] = isPastExpiry(batch.value("expiry_date", Json()), nowMs);
  }
  stock.taxRate = taxRateOf(settings);
  return stock;
}

std::vector<StockEntry> stockEntries(const CounterStock& stock) {
  std::vector<StockEntry> entries;
  for (const Row& batch : stock.batches) {
    // Batches whose product is not loaded are left out.
    if (const Row* product = findById(stock.products, textOf(batch, "product_id"))) {
      entries.push_back({*product, batch});
    }
  }
  return entries;
}

std::optional<StockEntry> lookupCode(const CounterStock& stock, const std::string& code) {
  // A blank code gives none; a non-blank code is compared exactly, untrimmed.
  if (trimmed(code).empty()) return std::nullopt;
  for (const Row& product : stock.products) {
    if (textOf(product, "barcode") != code || !product["barcode"].is_string()) continue;
    // Only the first product with the code counts; without stock the code may still be a batch.
    if (auto entry = withFirstSaleableBatch(stock, product)) return entry;
    // The first product with the code had no batch, so no later product is tried.
    break;
  }
  // The code can also be a batch id; this path takes the batch as found, whether expired or not.
  if (const Row* batch = findById(stock.batches, code)) {
    if (const Row* product = findById(stock.products, textOf(*batch, "product_id"))) {
      return StockEntry{*product, *batch};
    }
  }
  return std::nullopt;
}

std::vector<StockEntry> searchStock(const CounterStock& stock, const std::string& query,
                                    std::optional<std::size_t> limit) {
  std::string wanted = lowered(trimmed(query));
  std::vector<StockEntry> found;
  for (StockEntry& entry : stockEntries(stock)) {
    // The limit is checked before each entry, so 0 gives no entries and no limit takes everything;
    // an empty query matches every entry.
    if (limit && found.size() >= *limit) break;
    if (wanted.empty() || productMatches(entry.product, wanted)) found.push_back(std::move(entry));
  }
  return found;
}

std::optional<StockEntry> pickFromSearch(const CounterStock& stock, const std::string& query) {
  std::string wanted = lowered(trimmed(query));
  if (wanted.empty()) return std::nullopt;
  // An exact barcode or batch id wins over text matches. Otherwise the first matching product in
  // loaded order decides, and none is returned when that product has no batch.
  if (auto entry = lookupCode(stock, query)) return entry;
  for (const Row& product : stock.products) {
    if (productMatches(product, wanted)) return withFirstSaleableBatch(stock, product);
  }
  return std::nullopt;
}

std::string receiptNumber(std::int64_t epochMs) {
  constexpr const char* kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string digits;
  auto rest = static_cast<std::uint64_t>(epochMs);
  do {
    // Base-36 digits, most significant first: 36 ms gives "RCP-10", and the do-while gives "RCP-0"
    // for 0.
    digits.insert(digits.begin(), kDigits[rest % 36]);
    rest /= 36;
  } while (rest > 0);
  return "RCP-" + digits;
}

SaleTotals computeTotals(const std::vector<PricedLine>& lines, double taxRate, double discount,
                         double tendered) {
  SaleTotals totals;
  totals.taxRate = taxRate;
  for (const PricedLine& line : lines) {
    totals.subtotal += line.unitPrice * static_cast<double>(line.quantity);
  }
  // taxRate is a percentage. With 2 x 500 and 1 x 250, the subtotal is 1250 and a rate of 18 gives
  // tax 225; a discount of 75 then leaves a total of 1400.
  totals.tax = totals.subtotal * taxRate / 100;
  if (discount > totals.subtotal + totals.tax + kAmountTolerance) {
    throw Error("The discount cannot be larger than the subtotal plus tax.",
                ErrorKind::InvalidInput);
  }
  totals.discount = discount;
  // The clamp acts only on a discount that passed the check by being within the tolerance above
  // the total.
  totals.total = std::max(0.0, totals.subtotal + totals.tax - discount);
  totals.tendered = tendered;
  totals.change = std::max(0.0, tendered - totals.total);
  // Tendering 2000 against 1400 gives change 600 and tender 2000; tendering 0 records the tender
  // as the total, 1400, with change 0.
  totals.tender = tendered != 0 ? tendered : totals.total;
  return totals;
}

SaleTotals cartTotals(LocalDb& db, SettingsStore& settings, const std::vector<CartLine>& lines,
                      double discount, double tendered) {
  std::vector<Row> batches;
  // Reads outside a unit and checks neither expiry nor quantity; a missing batch throws NotFound.
  for (const CartLine& line : lines) batches.push_back(storedBatch(db, line.batchId));
  return computeTotals(priced(batches, lines), taxRateOf(settings), discount, tendered);
}

CompletedSale completeSale(LocalDb& db, Clock& clock, SettingsStore& settings,
                           const std::optional<std::string>& operatorId,
                           const SaleRequest& request) {
  // Branch, operator and the request's shape are all checked before the clock is read or anything
  // is written.
  auto branchId = settings.branchId();
  if (!branchId) throw Error(kNoBranchForSaleMessage);
  if (!operatorId) throw Error(kNoOperatorForSaleMessage, ErrorKind::Permission);
  requireWellFormed(request);

  // A single instant keeps the receipt number, createdAt and the expiry check in agreement.
  const std::int64_t createdMs = clock.nowMs();
  CompletedSale sale{
      newId(), receiptNumber(createdMs), isoFromEpochMs(createdMs), request.paymentMethod, {}};
  db.runUnit([&] {
    // Checked inside the unit: no pull can change a batch between the check and the write.
    std::vector<Row> batches;
    for (const CartLine& line : request.lines) batches.push_back(storedBatch(db, line.batchId));
    requireSellable(batches, request.lines, createdMs);
    sale.totals = computeTotals(priced(batches, request.lines), taxRateOf(settings),
                                request.discount, request.tendered);
    const SaleTotals& t = sale.totals;

    // synced starts at 0 and payment_ref is left null.
    db.writeDb(
        "INSERT INTO sales (id, branch_id, operator_id, total, discount, tax, tender, change_due, "
        "payment_method, payment_ref, created_at, synced) VALUES (?,?,?,?,?,?,?,?,?,?,?,0)",
        {sale.saleId, *branchId, *operatorId, t.total, t.discount, t.tax, t.tender, t.change,
         sale.paymentMethod, nullptr, sale.createdAt});
    for (std::size_t i = 0; i < request.lines.size(); ++i) {
      const CartLine& line = request.lines[i];
      Json item = {{"id", newId()},
                   {"sale_id", sale.saleId},
                   {"batch_id", line.batchId},
                   {"quantity", line.quantity},
                   {"unit_price", numberOr(batches[i], "sale_price", 0)}};
      db.writeDb(
          "INSERT INTO sale_items (id, sale_id, batch_id, quantity, unit_price) "
          "VALUES (?,?,?,?,?)",
          {item["id"], item["sale_id"], item["batch_id"], item["quantity"], item["unit_price"]});
      // Each line's stock change gets its own clock reading, separate from createdAt.
      std::string lineTime = isoFromEpochMs(clock.nowMs());
      db.writeDb("UPDATE batches SET quantity = quantity - ?, updated_at = ? WHERE id = ?",
                 {line.quantity, lineTime, line.batchId});
      // Re-read after the decrement so the queued payload carries the stored quantity that is
      // left.
      Row stored = storedBatch(db, line.batchId);
      auto orZero = [&stored](const char* column) {
        return stored[column].is_null() ? Json(0) : stored[column];
      };
      // Null numbers are sent as 0, and sync_version is the stored value plus 1, or 2 when it is
      // not an integer.
      Json payload = {{"id", stored["id"]},
                      {"branch_id", stored["branch_id"]},
                      {"product_id", stored["product_id"]},
                      {"batch_number", stored["batch_number"]},
                      {"quantity", orZero("quantity")},
                      {"cost_price", orZero("cost_price")},
                      {"sale_price", orZero("sale_price")},
                      {"expiry_date", stored["expiry_date"]},
                      {"sync_version", stored["sync_version"].is_number_integer()
                                           ? stored["sync_version"].get<std::int64_t>() + 1
                                           : 2},
                      {"updated_at", lineTime}};
      // The stored version stays: the cloud's value comes back with the next pull.
      enqueue(db, clock, "batches", line.batchId, "upsert", payload);
      // The queue entries join the unit, as sync_queue.h states; for each line, the batch's upsert
      // is queued before the item's insert.
      enqueue(db, clock, "sale_items", item["id"], "insert", item);
    }
    // The receipt row is written locally only; no queue entry is made for it.
    db.writeDb("INSERT INTO receipts (id, sale_id, receipt_number, created_at) VALUES (?,?,?,?)",
               {newId(), sale.saleId, sale.receiptNumber, sale.createdAt});
    // The sale's own entry is queued after all of its lines.
    enqueue(db, clock, "sales", sale.saleId, "insert",
            {{"id", sale.saleId},
             {"branch_id", *branchId},
             {"operator_id", *operatorId},
             {"total", t.total},
             {"discount", t.discount},
             {"tax", t.tax},
             {"tender", t.tender},
             {"change_due", t.change},
             {"payment_method", sale.paymentMethod},
             {"created_at", sale.createdAt}});
  });
  return sale;
}

}  // namespace marovi
