/*
 * Registers the catalogue methods. Reading the lists and the branch's stock needs a signed-in
 * operator. Creating and editing products and batches needs the inventory-editing permission. The
 * stock reply is enriched here with totals, low-stock marks and days to expiry taken from the
 * clock. Batch writes resolve the branch through branchForStockWrites.
 */
#include "core/api/methods.h"
#include "core/api/product_args.h"
#include "core/base/error.h"
#include "core/stock/catalogue.h"
#include "core/stock/stock_intake.h"

namespace marovi {
namespace {

// The branch's stock with the figures every stock screen shows: each listed product's total and
// low-stock mark, each batch's days to expiry.
Json branchStockReply(const std::optional<std::string>& branchId, BranchStock stock,
                      std::int64_t nowMs) {
  // Totals are computed from the batches and are keyed by product id.
  auto totals = stockTotals(stock.batches);
  for (Row& product : stock.listedProducts) {
    std::int64_t total = totals[product["id"].get<std::string>()];
    product["stock_total"] = total;
    // The low-stock rule gets the product row together with its computed total.
    product["is_low_stock"] = isLowStock(product, total);
  }
  for (Row& batch : stock.batches) {
    auto days = daysToExpiry(batch["expiry_date"], nowMs);
    // Batches without a usable expiry date report null rather than a number.
    batch["days_to_expiry"] = days ? Json(*days) : Json(nullptr);
  }
  return {{"branchId", branchId ? Json(*branchId) : Json(nullptr)},
          {"products", std::move(stock.listedProducts)},
          {"batches", std::move(stock.batches)},
          {"catalogue", std::move(stock.catalogue)}};
}

}  // namespace

void registerCatalogueMethods(Api& api, LocalDb& db, Clock& clock, SettingsStore& settings) {
  api.add("catalogue.lists", Access::signedIn(), [](const Args&) -> Json {
    return {{"categories", kProductCategories}, {"formulations", kProductFormulations}};
  });
  api.add("catalogue.branchStock", Access::signedIn(), [&db, &clock, &settings](const Args&) {
    auto branchId = settings.branchId();
    // With no branch id set, an empty stock is answered and "branchId" is null, instead of an
    // error.
    return branchStockReply(branchId, branchId ? loadBranchStock(db, *branchId) : BranchStock{},
                            clock.nowMs());
  });

  const Access editor = Access::to(Permission::canEditInventory);
  api.add("catalogue.createProduct", editor, [&db, &clock](const Args& a) -> Json {
    return {{"id", createProduct(db, clock, productFields(a))}};
  });
  api.add("catalogue.updateProduct", editor, [&db, &clock](const Args& a) -> Json {
    updateProduct(db, clock, a.text("id"), productFields(a));
    return nullptr;
  });
  api.add("catalogue.addBatch", editor, [&db, &clock, &settings](const Args& a) -> Json {
    BatchFields fields{.batchNumber = a.optionalText("batchNumber"),
                       .quantity = a.integer("quantity"),
                       .costPrice = a.optionalNumber("costPrice").value_or(0),
                       .salePrice = a.optionalNumber("salePrice").value_or(0),
                       .expiryDate = a.optionalText("expiryDate")};
    // The branch comes from settings, not from the caller. When it is not linked,
    // branchForStockWrites's error becomes the reply.
    return {{"id", addBatch(db, clock, branchForStockWrites(settings), a.text("productId"), fields)}};
  });
  api.add("catalogue.setBatchQuantity", editor, [&db, &clock, &settings](const Args& a) -> Json {
    setBatchQuantity(db, clock, a.text("batchId"), a.integer("quantity"), branchForStockWrites(settings));
    return nullptr;
  });
}

}  // namespace marovi
