/*
 * Registers the stock methods. Inventory and catalogue reads need a signed-in operator, product
 * detail needs canViewInventoryDetail, and every write needs canEditInventory. Reads reply with an
 * empty shape when no branch is linked, while writes take their branch from branchForStockWrites.
 * Two helpers turn call arguments into a Delivery and an AdjustMode.
 */
#include "core/api/methods.h"
#include "core/api/product_args.h"
#include "core/base/error.h"
#include "core/stock/inventory.h"
#include "core/stock/stock_adjustment.h"
#include "core/stock/stock_intake.h"

namespace marovi {
namespace {

Delivery delivery(const Args& a) {
  // Product id, batch number and prices stay optional, and an absent expiry date becomes an empty
  // string.
  Delivery d{.productId = a.optionalText("productId"),
             .batchNumber = a.optionalText("batchNumber"),
             .quantity = a.integer("quantity"),
             .costPrice = a.optionalNumber("costPrice"),
             .salePrice = a.optionalNumber("salePrice"),
             .expiryDate = a.optionalText("expiryDate").value_or("")};
  Json named = a.value("newProduct");
  // A non-null newProduct is parsed with the same productFields rules as stock.saveProduct, so a
  // delivery can carry a product that has no id yet.
  if (!named.is_null()) d.newProduct = productFields(Args(named));
  return d;
}

AdjustMode adjustMode(const Args& a) {
  auto mode = adjustModeFromText(a.text("mode"));
  // Both stock.adjust and stock.adjustPreview reject an unknown mode with the same InvalidInput
  // error.
  if (!mode) throw Error("Unknown adjustment mode.", ErrorKind::InvalidInput);
  return *mode;
}

}  // namespace

void registerStockMethods(Api& api, LocalDb& db, Clock& clock, SettingsStore& settings,
                          AuthStore& session) {
  api.add("stock.inventory", Access::signedIn(), [&db, &settings](const Args&) -> Json {
    auto branchId = settings.branchId();
    // The unlinked reply keeps the same three keys as a linked one, with branchId null and nothing
    // listed.
    if (!branchId) return {{"branchId", nullptr}, {"products", Json::array()}, {"batchesInStock", 0}};
    InventoryList list = loadInventory(db, *branchId);
    return {{"branchId", *branchId},
            {"products", std::move(list.products)},
            {"batchesInStock", list.batchesInStock}};
  });
  api.add("stock.productDetail", Access::to(Permission::canViewInventoryDetail),
          [&db, &settings](const Args& a) -> Json {
            auto branchId = settings.branchId();
            if (!branchId) return {{"batches", Json::array()}, {"saleLines", Json::array()}};
            ProductDetail detail = loadProductDetail(db, *branchId, a.text("productId"));
            return {{"batches", std::move(detail.batches)},
                    {"saleLines", std::move(detail.saleLines)}};
          });
  api.add("stock.searchCatalogue", Access::signedIn(), [&db](const Args& a) -> Json {
    return searchCatalogue(db, a.text("query"));
  });
  api.add("stock.adjustPreview", Access::signedIn(), [](const Args& a) -> Json {
    auto quantity = adjustedQuantity(a.integer("current"), adjustMode(a), a.integer("amount"));
    // For example, current 20 with remove 50 previews 0, while set 12 on a count of 12 previews
    // null.
    return quantity ? Json(*quantity) : Json(nullptr);
  });

  const Access editor = Access::to(Permission::canEditInventory);
  api.add("stock.saveProduct", editor, [&db, &clock, &settings](const Args& a) -> Json {
    return {{"id", saveProductForm(db, clock, branchForStockWrites(settings), a.optionalText("id"),
                                   productFields(a), a.optionalInteger("stockQuantity").value_or(0))}};
  });
  api.add("stock.addStock", editor, [&db, &clock, &settings](const Args& a) -> Json {
    SavedDelivery saved = recordDelivery(db, clock, branchForStockWrites(settings), delivery(a));
    return {{"productId", saved.productId}, {"batchId", saved.batchId}};
  });
  api.add("stock.adjust", editor, [&db, &clock, &settings, &session](const Args& a) -> Json {
    Json state = session.state();
    std::optional<Json> actor;
    // When an operator object is present, adjustBatch receives it, and the tests show its id and
    // name recorded in the activity log entry.
    if (state["currentOperator"].is_object()) actor = state["currentOperator"];
    AdjustmentResult result =
        adjustBatch(db, clock, branchForStockWrites(settings),
                    {.batchId = a.text("batchId"),
                     .mode = adjustMode(a),
                     .amount = a.integer("amount"),
                     .reason = a.optionalText("reason")},
                    actor);
    return {{"oldQuantity", result.oldQuantity}, {"newQuantity", result.newQuantity}};
  });
}

}  // namespace marovi
