/*
 * Decides which catalogue writes a stock save runs and with what values. branchForStockWrites
 * turns a device with no linked branch into InvalidInput. saveProductForm and recordDelivery check
 * their input before touching the database, then run the product step and the batch step inside
 * one db.runUnit. The product id from the first step feeds addBatch, so a throw from either step
 * leaves neither written.
 */
#include "core/stock/stock_intake.h"

#include "core/base/error.h"
#include "core/base/text.h"

namespace marovi {

std::string branchForStockWrites(SettingsStore& settings) {
  auto branch = settings.branchId();
  if (!branch) throw Error(kNotLinkedForStockMessage, ErrorKind::InvalidInput);
  return *branch;
}

std::string saveProductForm(LocalDb& db, Clock& clock, const std::string& branchId,
                            const std::optional<std::string>& productId,
                            const ProductFields& fields, std::int64_t stockQuantity) {
  // This check runs before runUnit, so a refused quantity writes nothing. A quantity of 0 is valid
  // and means no batch.
  if (stockQuantity < 0) {
    throw Error("Stock quantity cannot be negative.", ErrorKind::InvalidInput);
  }
  std::string id;
  // An unknown productId throws from updateProduct inside the unit, so nothing of the save stays.
  db.runUnit([&] {
    if (productId) {
      updateProduct(db, clock, *productId, fields);
      id = *productId;
    } else {
      id = createProduct(db, clock, fields);
    }
    // An edit with 0 ends the unit after the product write alone.
    if (stockQuantity == 0) return;
    // The batch gets no batch number, and a form without default prices gives the batch a price of
    // 0.
    addBatch(db, clock, branchId, id,
             {.quantity = stockQuantity,
              .costPrice = fields.defaultCostPrice.value_or(0),
              .salePrice = fields.defaultSalePrice.value_or(0),
              .expiryDate = fields.defaultExpiry});
  });
  return id;
}

SavedDelivery recordDelivery(LocalDb& db, Clock& clock, const std::string& branchId,
                             const Delivery& delivery) {
  // Having both a product and a new product, or neither, makes the two flags equal, and both cases
  // are refused.
  if (delivery.productId.has_value() == delivery.newProduct.has_value()) {
    throw Error("Pick a product from the list, or switch to 'New product'.",
                ErrorKind::InvalidInput);
  }
  if (delivery.quantity < 1) throw Error("Enter a valid quantity.", ErrorKind::InvalidInput);
  // An expiry of only spaces counts as missing.
  if (trimmed(delivery.expiryDate).empty()) {
    throw Error("Expiry date is required.", ErrorKind::InvalidInput);
  }
  SavedDelivery saved;
  db.runUnit([&] {
    if (delivery.newProduct) {
      const ProductFields& named = *delivery.newProduct;
      // Only the names and category of newProduct are used. Its formulation, barcode and the rest
      // are dropped, and the delivery's prices become the defaults.
      saved.productId = createProduct(db, clock,
                                      {.genericName = named.genericName,
                                       .brandName = named.brandName,
                                       .category = named.category,
                                       .defaultCostPrice = delivery.costPrice,
                                       .defaultSalePrice = delivery.salePrice});
    } else {
      // This is only an existence check; the existing product row is never updated. Throwing
      // inside the unit means nothing is written.
      if (db.queryDb("SELECT 1 FROM products WHERE id = ?", {*delivery.productId}).empty()) {
        throw Error("Product not found.", ErrorKind::NotFound);
      }
      saved.productId = *delivery.productId;
    }
    saved.batchId = addBatch(db, clock, branchId, saved.productId,
                             {.batchNumber = delivery.batchNumber,
                              .quantity = delivery.quantity,
                              .costPrice = delivery.costPrice.value_or(0),
                              .salePrice = delivery.salePrice.value_or(0),
                              .expiryDate = delivery.expiryDate});
  });
  return saved;
}

}  // namespace marovi
