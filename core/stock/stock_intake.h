// Stock intake — the two saves that put products and stock into the catalogue: the product form
// (a new or edited product, with an optional first batch) and "Add Stock" (a delivery: a new
// batch of an existing product, or of a product made on the spot). Each save is one unit of the
// local database: the product, the batch and their queue entries are all written or none is.
//
// Both write through the Catalogue operations (createProduct, updateProduct, addBatch), which
// carry the column rules; this module decides which of them a save runs and with what.
// Thread-safe, as LocalDb is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/base/clock.h"
#include "core/data/local_db.h"
#include "core/data/settings_store.h"
#include "core/stock/catalogue.h"

namespace marovi {

inline constexpr const char* kNotLinkedForStockMessage =
    "This POS is not linked to a branch. Inventory cannot be added until it is linked.";

// The linked branch every stock write is for; throws InvalidInput with the message above when the
// device has none.
std::string branchForStockWrites(SettingsStore& settings);

// Saves the product form: creates the product (no id) or updates it, then, when `stockQuantity`
// is above 0, adds a batch of the branch with that quantity, no batch number, the form's default
// prices (0 when none) and its default expiry date. Returns the product's id. Throws InvalidInput
// for an empty generic name or a negative stock quantity, NotFound for an unknown product id, the
// database's message when a write fails (nothing of the save then stays).
std::string saveProductForm(LocalDb& db, Clock& clock, const std::string& branchId,
                            const std::optional<std::string>& productId,
                            const ProductFields& fields, std::int64_t stockQuantity);

// A delivery recorded by "Add Stock": for `productId`, or for a new product named by
// `newProduct` (generic and brand names, category; nothing else of the form).
struct Delivery {
  std::optional<std::string> productId = std::nullopt;
  std::optional<ProductFields> newProduct = std::nullopt;
  std::optional<std::string> batchNumber = std::nullopt;
  std::int64_t quantity = 0;                      // 1 or more
  std::optional<double> costPrice = std::nullopt;  // 0 on the batch when not entered
  std::optional<double> salePrice = std::nullopt;
  std::string expiryDate;  // required
};

struct SavedDelivery {
  std::string productId;
  std::string batchId;
};

// Records the delivery. A new product takes the entered prices as its default prices (none when
// not entered), no formulation, barcode or default expiry, thresholds 10 and 5; an existing
// product is never changed. Throws InvalidInput when neither or both products are given, for an
// empty generic name, a quantity below 1 or a missing expiry date, NotFound for an unknown
// product; the database's message when a
// write fails (nothing of the delivery then stays).
SavedDelivery recordDelivery(LocalDb& db, Clock& clock, const std::string& branchId,
                             const Delivery& delivery);

}  // namespace marovi
