// Orders — the pharmacy's supplier orders and their lines, local copies of the cloud's `orders`
// and `order_line_items` (the cloud is their only writer; the device never queues them). This
// module owns how a cloud row becomes a local row. Pure functions, safe from any thread.
#pragma once

#include <nlohmann/json.hpp>

namespace marovi {

// The columns the pull asks of `orders`, with the seller account's name embedded.
inline constexpr const char* kOrderCloudColumns =
    "id,order_reference,currency,status,note,placed_at,supplier_approved_at,confirmed_at,"
    "shipped_at,delivered_at,cancelled_at,updated_at,accounts!seller_id(name)";
inline constexpr const char* kOrderLineCloudColumns =
    "id,order_id,product_name,quantity,unit_price,updated_at";

// The local record of a cloud order: the seller's name as `supplier_name` ("Supplier" when
// unknown), currency "TZS" when missing, other missing columns null.
nlohmann::json orderFromCloud(const nlohmann::json& cloudRow);
nlohmann::json orderLineFromCloud(const nlohmann::json& cloudRow);

}  // namespace marovi
