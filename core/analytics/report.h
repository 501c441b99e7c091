// Report — the figures of the reports screen for a period of days, computed from the local
// database in one call. Sales figures come from SQL aggregates over the period's sales (their
// cost grows with the period, not with the whole history); inventory and expiry figures read
// every batch, whatever the period.
//
// A sale is in the period when the UTC date of its `created_at` (its first ten characters) lies
// between `from` and `to`, both included; an inverted period selects no sales and no expenses.
// In every sum a missing number counts as 0. Reads never fail: a failed read counts as no rows.
// Thread-safe, as LocalDb is.
//
// The report record (JSON, lowerCamelCase fields), five groups:
//   sales:     totalRevenue, totalSales, avgTransaction (0 without sales), totalTax,
//              totalDiscount, byPaymentMethod [{name, value}] (method with its first "_" a blank,
//              upper case, "UNKNOWN" when missing; in the order the methods first occur among
//              the newest-first sales), chartData [{label "MM-DD", revenue, sales}] per UTC day
//              with sales, oldest first
//   finance:   revenue, cogs (each item's quantity × its batch's cost_price, else its product's
//              default_cost_price, else 0), grossProfit, expenses, expensesByCategory
//              [{name, value}] (lower-cased category, "other" when missing, shown upper case;
//              largest first), expenseRows (the period's expense rows), netProfit, margin
//              (netProfit / revenue × 100, 0 without revenue)
//   inventory: totalProducts, totalBatches, totalStockValue, lowStockItems [{name, stock}] (stock
//              above 0 and at most 10, in the order the product first occurs among the batches,
//              at most 10; "Unknown" without a product row), outOfStock, stockDetails [{id,
//              productName, brandName, category, batchNumber, quantity, costPrice, salePrice,
//              totalCostValue, expiryDate}] one per batch in stored order
//   products:  topByRevenue [{name, revenue}], topByQuantity [{name, quantity}]: items grouped by
//              their product's generic_name (items without a product are left out), largest
//              first, at most 10; ties in the order the names first occur among the items of
//              the newest-first sales
//   expiry:    expired, expiring7days (0–7 days left), expiring30days (8–30), expiring90days
//              (31–90), expiringList [{name, batchId, expiry, stock, daysLeft}] of the 0–7 class
//              by days left; days left as `daysToExpiry` gives them, for every batch with an
//              expiry date whatever its quantity
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "core/data/local_db.h"
#include "core/data/settings_store.h"

namespace marovi {

inline constexpr std::size_t kReportTopCount = 10;
inline constexpr std::int64_t kReportLowStockLimit = 10;

// The report record of the period, as of `nowMs` (for the expiry classes).
nlohmann::json computeReport(LocalDb& db, const std::string& from, const std::string& to,
                             std::int64_t nowMs);

// The values the report's header shows: branchName (setting `branch_name`, "This Branch" when
// absent), centreName (`centre_name`, "Main Pharmacy" when absent), lastSyncedAt
// (`last_synced_at`, null when absent).
struct ReportHeader {
  std::string branchName;
  std::string centreName;
  nlohmann::json lastSyncedAt;
};
ReportHeader reportHeader(SettingsStore& settings);

}  // namespace marovi
