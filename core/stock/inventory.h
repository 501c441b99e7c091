// Inventory — what the inventory screen reads of the local database for the linked branch: the
// listed products with their figures, the product detail (batches and recent sale lines), and
// the catalogue search of "Add Stock". Figures follow the Catalogue's rules over the branch's
// batches. Reads never fail: a failed read gives empty lists.
// Thread-safe, as LocalDb is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/data/local_db.h"

namespace marovi {

struct InventoryList {
  // Every product with at least one batch of the branch, by generic_name, as its row plus
  // `stock_total`, `is_low_stock`, `lowest_cost` (lowest batch cost price) and `highest_price`
  // (highest batch sale price); zero-quantity batches count for the prices.
  Rows products;
  std::int64_t batchesInStock = 0;  // the branch's batches with a quantity above 0
};

InventoryList loadInventory(LocalDb& db, const std::string& branchId);

inline constexpr std::size_t kRecentSaleLines = 50;

struct ProductDetail {
  Rows batches;    // the product's batches of the branch, in stored order, any quantity
  Rows saleLines;  // {quantity, unit_price, created_at, payment_method} of the sale lines of those
                   // batches, newest sale first, at most kRecentSaleLines
};

ProductDetail loadProductDetail(LocalDb& db, const std::string& branchId,
                                const std::string& productId);

inline constexpr std::size_t kCatalogueMatches = 20;

// The first products, by generic_name, whose lower-cased generic or brand name contains the
// lower-cased text as given (untrimmed); none for a text that is blank.
Rows searchCatalogue(LocalDb& db, const std::string& text,
                     std::size_t limit = kCatalogueMatches);

}  // namespace marovi
