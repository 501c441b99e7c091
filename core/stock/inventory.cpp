/*
 * Answers the inventory screen's three reads with SQL through LocalDb::queryDb: the branch's
 * product list with aggregate figures, one product's batches and recent sale lines, and the name
 * search. The list and the search share one product column list, so both give rows of the same
 * shape. Low stock is decided with the catalogue's isLowStock, so the list and the catalogue use
 * the same threshold rule.
 */
#include "core/stock/inventory.h"

#include "core/base/text.h"
#include "core/stock/catalogue.h"

namespace marovi {
namespace {

// Prefixed with "p." because both queries alias products as p, and the list's join adds columns
// under the alias t.
constexpr const char* kProductColumns =
    "p.id, p.generic_name, p.brand_name, p.category, p.formulation, p.requires_prescription, "
    "p.barcode, p.default_expiry, p.default_cost_price, p.default_sale_price, "
    "p.low_stock_threshold, p.notify_threshold, p.updated_at";

}  // namespace

InventoryList loadInventory(LocalDb& db, const std::string& branchId) {
  // One pass over the branch's batches gives every product's total and prices; the stock total
  // is the Catalogue's sum, a missing quantity counting 0.
  InventoryList list;
  // The inner join leaves out products with no batch in the branch. MIN and MAX range over every
  // batch, including empty ones.
  list.products = db.queryDb(
      std::string("SELECT ") + kProductColumns +
          ", t.stock_total, t.lowest_cost, t.highest_price FROM products p JOIN ("
          "SELECT product_id, SUM(COALESCE(quantity, 0)) AS stock_total, "
          "MIN(cost_price) AS lowest_cost, MAX(sale_price) AS highest_price "
          "FROM batches WHERE branch_id = ? GROUP BY product_id"
          ") t ON t.product_id = p.id ORDER BY p.generic_name",
      {branchId});
  // stock_total is never null here: each joined product has at least one batch, and COALESCE turns
  // null quantities into 0.
  for (Row& product : list.products) {
    product["is_low_stock"] = isLowStock(product, product["stock_total"].get<std::int64_t>());
  }
  // "quantity > 0" leaves out both zero and null quantities.
  Rows count = db.queryDb(
      "SELECT COUNT(*) AS n FROM batches WHERE branch_id = ? AND quantity > 0", {branchId});
  // An empty result, as from a failed read, counts as no batches in stock.
  list.batchesInStock = count.empty() ? 0 : count.front()["n"].get<std::int64_t>();
  return list;
}

ProductDetail loadProductDetail(LocalDb& db, const std::string& branchId,
                                const std::string& productId) {
  // ORDER BY rowid keeps the batches in stored order. The LEFT JOIN keeps sale lines whose sale
  // row is absent, with null created_at and payment_method.
  return {db.queryDb("SELECT id, branch_id, product_id, batch_number, quantity, cost_price, "
                     "sale_price, expiry_date, sync_version, updated_at FROM batches "
                     "WHERE branch_id = ? AND product_id = ? ORDER BY rowid",
                     {branchId, productId}),
          db.queryDb("SELECT si.quantity, si.unit_price, s.created_at, s.payment_method "
                     "FROM sale_items si LEFT JOIN sales s ON s.id = si.sale_id "
                     "WHERE si.batch_id IN (SELECT id FROM batches WHERE branch_id = ? AND "
                     "product_id = ?) ORDER BY s.created_at DESC LIMIT ?",
                     {branchId, productId, static_cast<std::int64_t>(kRecentSaleLines)})};
}

Rows searchCatalogue(LocalDb& db, const std::string& text, std::size_t limit) {
  // Blankness is judged on the trimmed text, but the query uses the text untrimmed.
  if (trimmed(text).empty()) return {};
  // ?1 is bound once and used for both names. COALESCE lets a null brand match nothing instead of
  // making the test null.
  return db.queryDb(
      std::string("SELECT ") + kProductColumns +
          " FROM products p WHERE instr(lower(p.generic_name), lower(?1)) > 0 "
          "OR instr(lower(COALESCE(p.brand_name, '')), lower(?1)) > 0 "
          "ORDER BY p.generic_name LIMIT ?2",
      {text, static_cast<std::int64_t>(limit)});
}

}  // namespace marovi
