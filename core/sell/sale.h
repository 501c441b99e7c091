// Sale — the counter's side of a sale: what the counter loads (products, saleable batches, the
// tax rate), the code lookup and search rules it finds stock by, the totals of a cart, and the
// completed sale written as one unit of the local database.
//
// Every cart line is one batch: its price is the batch's stored `sale_price`, read when the
// totals are computed, so the totals the counter shows and the ones a completed sale stores come
// from the same function over the same rows.
//
// Expired stock is never sold: a batch is past expiry from 00:00 UTC of its `expiry_date` on
// (`isPastExpiry`). The load marks such batches (`expired`), and where a rule picks "the first
// saleable batch" of a product it picks the unexpired batch that expires first (no expiry date
// counts as last; ties in loaded order), or, when every batch of the product is past expiry,
// the first in loaded order so the counter can show why it cannot be sold.
//
// Thread-safe, as LocalDb is; the lookup, search and totals functions are pure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/clock.h"
#include "core/data/local_db.h"
#include "core/data/settings_store.h"

namespace marovi {

inline constexpr double kDefaultTaxRate = 10;
inline constexpr const char* kNoBranchForSaleMessage =
    "No pharmacy branch is linked to this POS. Link the branch in Settings before recording a "
    "sale.";
inline constexpr const char* kNoOperatorForSaleMessage =
    "No operator is signed in. Sign in again before recording a sale.";

struct CounterStock {
  Rows products;  // every product, in insertion order
  Rows batches;   // quantity above 0, in insertion order, each with `expired` true or false
  double taxRate = kDefaultTaxRate;
};

// A saleable batch with its product.
struct StockEntry {
  Row product;
  Row batch;
};

struct CartLine {
  std::string batchId;
  std::int64_t quantity = 0;
};

struct SaleTotals {
  double taxRate = kDefaultTaxRate;
  double subtotal = 0;
  double tax = 0;  // on the subtotal, before the discount
  double discount = 0;
  double total = 0;     // subtotal + tax − discount
  double tendered = 0;  // as entered, 0 when empty
  double change = 0;    // max(0, tendered − total)
  double tender = 0;    // what a sale stores: the tendered amount, or the total when that is 0
};

struct SaleRequest {
  std::vector<CartLine> lines;
  std::string paymentMethod;  // "cash", "card", "mobile_money" or "insurance"
  double discount = 0;
  double tendered = 0;
};

// What the sale-completed dialog shows.
struct CompletedSale {
  std::string saleId;
  std::string receiptNumber;
  std::string createdAt;
  std::string paymentMethod;
  SaleTotals totals;
};

// The setting `tax_rate` when it is a finite number of at least 0, otherwise 10.
double taxRateFrom(const std::optional<nlohmann::json>& setting);

CounterStock loadCounterStock(LocalDb& db, SettingsStore& settings, std::int64_t nowMs);

// Each batch with its product, in batch order; a batch whose product is not loaded is left out.
std::vector<StockEntry> stockEntries(const CounterStock& stock);

// A barcode or batch id: the first product whose barcode equals the code exactly, with its
// first saleable batch; else the batch with that id. None for a blank code or no match.
std::optional<StockEntry> lookupCode(const CounterStock& stock, const std::string& code);

// Stock entries whose product's generic name, brand name or barcode contains the trimmed,
// lower-cased query (every entry for a blank query); at most `limit` of them (none: all).
std::vector<StockEntry> searchStock(const CounterStock& stock, const std::string& query,
                                    std::optional<std::size_t> limit = std::nullopt);

// Enter in the search field: the lookup of the text, else the first matching product in
// loaded order with its first saleable batch. None for a blank text.
std::optional<StockEntry> pickFromSearch(const CounterStock& stock, const std::string& query);

// "RCP-" and the epoch milliseconds in upper-case base 36.
std::string receiptNumber(std::int64_t epochMs);

struct PricedLine {
  double unitPrice = 0;
  std::int64_t quantity = 0;
};

// The totals of the lines at the tax rate (a percentage). Throws InvalidInput when the discount
// is larger than subtotal + tax: a sale never stores a negative total.
SaleTotals computeTotals(const std::vector<PricedLine>& lines, double taxRate, double discount,
                         double tendered);

// The totals of a cart over the stored batches and tax rate. Throws NotFound for a batch that
// does not exist, InvalidInput as computeTotals does.
SaleTotals cartTotals(LocalDb& db, SettingsStore& settings, const std::vector<CartLine>& lines,
                      double discount, double tendered);

// Records the sale as one unit: the sale, each line with its batch lowered and queued (batch
// "upsert", then the line's "insert"), the receipt (never queued), then the sale's "insert".
// Refuses, writing nothing: no linked branch or no operator (the two messages above), an empty
// cart, an unknown payment method or a quantity below 1 (InvalidInput), a batch that no longer
// exists (NotFound), a batch past expiry, a line asking for more units than its batch now
// holds, and a discount larger than subtotal + tax (InvalidInput). A failing write throws the
// database's message and leaves no trace of the sale.
CompletedSale completeSale(LocalDb& db, Clock& clock, SettingsStore& settings,
                           const std::optional<std::string>& operatorId,
                           const SaleRequest& request);

}  // namespace marovi
