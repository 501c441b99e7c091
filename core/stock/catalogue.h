// Catalogue — the medicines (`products`, no branch of their own) and the stock lots a branch holds
// (`batches`, each with its quantity, prices and expiry date), with the rules every stock screen
// shares: the stock total, low stock, days to expiry, the category and formulation lists, and the
// mapping of cloud rows onto local rows for the pull.
//
// Stock exists only in batches; no product or batch is ever deleted. Every write below sets
// `updated_at` to the clock's time and queues its change for the cloud; the row write and its
// queue entry are one unit of the local database, so a failure leaves neither behind and a pull
// cannot land between them. Writes throw the database's message (marovi::Error otherwise).
// Reads never fail: a failed read gives empty lists.
//
// Dates: an `expiry_date` "YYYY-MM-DD" means the instant 00:00 UTC of that day.
// Thread-safe, as LocalDb is; the rules are pure functions.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/clock.h"
#include "core/data/local_db.h"

namespace marovi {

using Json = nlohmann::json;

inline constexpr std::array<std::string_view, 14> kProductCategories = {"Analgesics",
                                                                        "Antibiotics",
                                                                        "Antivirals",
                                                                        "Antifungals",
                                                                        "Antihistamines",
                                                                        "Cardiovascular",
                                                                        "Diabetes Care",
                                                                        "Digestive Health",
                                                                        "Eye Care",
                                                                        "Mental Health",
                                                                        "Respiratory",
                                                                        "Skin Care",
                                                                        "Vitamins & Supplements",
                                                                        "Other"};

inline constexpr std::array<std::string_view, 15> kProductFormulations = {
    "Tablet",      "Capsule", "Syrup",    "Injection",  "Cream", "Ointment", "Drops", "Inhaler",
    "Suppository", "Powder",  "Solution", "Suspension", "Gel",   "Patch",    "Other"};

inline constexpr std::int64_t kDefaultLowStockThreshold = 10;
inline constexpr std::int64_t kDefaultNotifyThreshold = 5;

// What a product form (or "Add Stock" with a new product) enters. Texts are trimmed on writing;
// absent values are stored as NULL except the brand and category, which become the empty text.
// A price of 0 is stored as NULL (no default price); a threshold that is absent or 0 takes its
// default (10 and 5).
struct ProductFields {
  std::string genericName;  // required: empty after trimming is refused
  std::optional<std::string> brandName = std::nullopt;
  std::optional<std::string> category = std::nullopt;
  std::optional<std::string> formulation = std::nullopt;
  bool requiresPrescription = false;
  std::optional<std::string> barcode = std::nullopt;
  std::optional<std::string> defaultExpiry = std::nullopt;
  std::optional<double> defaultCostPrice = std::nullopt;
  std::optional<double> defaultSalePrice = std::nullopt;
  std::optional<std::int64_t> lowStockThreshold = std::nullopt;
  std::optional<std::int64_t> notifyThreshold = std::nullopt;
};

// A new batch. The batch number is trimmed; it and the expiry date are NULL when absent or empty.
struct BatchFields {
  std::optional<std::string> batchNumber = std::nullopt;
  std::int64_t quantity = 0;  // 1 or more
  double costPrice = 0;
  double salePrice = 0;
  std::optional<std::string> expiryDate = std::nullopt;
};

struct BranchStock {
  Rows listedProducts;  // products with at least one batch of the branch, by generic_name
  Rows batches;         // the branch's batches, any quantity
  Rows catalogue;       // every product, by generic_name
};

BranchStock loadBranchStock(LocalDb& db, const std::string& branchId);

// Sum of `quantity` over the product's batches in the list (a missing quantity counts 0).
std::int64_t stockTotal(const std::string& productId, const Rows& batches);
// The same sum for every product in the list at once, by product id.
std::map<std::string, std::int64_t> stockTotals(const Rows& batches);

// Total at or below the product's `low_stock_threshold` (0 or missing counts as 10).
bool isLowStock(const Row& product, std::int64_t total);

// Epoch milliseconds of 00:00 UTC of a "YYYY-MM-DD" text; none for anything else.
std::optional<std::int64_t> expiryInstantMs(const Json& expiryDate);

// The ceiling of (expiry instant − now) in days of 24 hours: 1 during the last day before the
// instant, 0 during the day after it, negative from then on. None without a valid expiry date.
std::optional<std::int64_t> daysToExpiry(const Json& expiryDate, std::int64_t nowMs);

// Past expiry, and so unsafe to dispense, from the expiry instant on (now >= instant). A batch
// without a valid expiry date never is.
bool isPastExpiry(const Json& expiryDate, std::int64_t nowMs);

// Inserts a product (new id) and queues its "insert" with all thirteen columns; returns the id.
// Throws InvalidInput when the generic name is empty.
std::string createProduct(LocalDb& db, Clock& clock, const ProductFields& fields);

// Rewrites the eleven editable columns and `updated_at`, and queues an "update" with all thirteen
// columns as stored. Throws NotFound when there is no such product.
void updateProduct(LocalDb& db, Clock& clock, const std::string& id, const ProductFields& fields);

// Inserts a batch of the branch (new id, `sync_version` 1) and queues its "insert"; returns the
// id. Throws InvalidInput when the quantity is below 1.
std::string addBatch(LocalDb& db, Clock& clock, const std::string& branchId,
                     const std::string& productId, const BatchFields& fields);

// Sets the batch's quantity (and `updated_at`) and queues an "update" carrying the batch's
// columns as stored, the linked branch as `branch_id` and no `sync_version`. Throws InvalidInput
// for a quantity below 0 and NotFound when there is no such batch.
void setBatchQuantity(LocalDb& db, Clock& clock, const std::string& batchId,
                      std::int64_t newQuantity, const std::string& branchId);

// The local row for a cloud row, for the pull's merge by `id`. A product carries no thresholds,
// so a merged row keeps the local ones (a new row takes the column defaults); a batch missing
// quantity or prices gets 0, a missing `sync_version` 1.
Json productFromCloud(const Json& cloudRow);
Json batchFromCloud(const Json& cloudRow);

}  // namespace marovi
