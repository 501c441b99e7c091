#include "core/supply/orders.h"

#include "core/base/json_fields.h"

namespace marovi {

nlohmann::json orderFromCloud(const nlohmann::json& cloudRow) {
  nlohmann::json seller = valueOr(cloudRow, "accounts", nlohmann::json::object());
  nlohmann::json record = {{"id", valueOrNull(cloudRow, "id")},
                           {"order_reference", valueOrNull(cloudRow, "order_reference")},
                           {"supplier_name", valueOr(seller, "name", "Supplier")},
                           {"currency", valueOr(cloudRow, "currency", "TZS")},
                           {"status", valueOrNull(cloudRow, "status")}};
  for (const char* column : {"note", "placed_at", "supplier_approved_at", "confirmed_at",
                             "shipped_at", "delivered_at", "cancelled_at", "updated_at"}) {
    record[column] = valueOrNull(cloudRow, column);
  }
  return record;
}

nlohmann::json orderLineFromCloud(const nlohmann::json& cloudRow) {
  nlohmann::json record = nlohmann::json::object();
  for (const char* column : {"id", "order_id", "product_name", "quantity", "unit_price"}) {
    record[column] = valueOrNull(cloudRow, column);
  }
  return record;
}

}  // namespace marovi
