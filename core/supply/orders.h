// Orders — the pharmacy's supplier orders and their lines, local copies of the cloud's `orders`
// and `order_line_items` (the cloud is their only writer; the device never queues them). This
// module owns how a cloud row becomes a local row, how an order reads on this device (its
// displayed status and total), and paying an approved order through the vendor's web portal.
// The mappings are pure; loadOrders and payOrder are as thread-safe as LocalDb.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "core/data/local_db.h"
#include "core/data/settings_store.h"
#include "core/supply/portal_client.h"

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

// "approved" for a stored "pending" order whose supplier_approved_at is set, else the stored
// status.
std::string displayedOrderStatus(const nlohmann::json& order);

// {orders, wallet}: every local order, newest placed_at first, each row with `lines` (its local
// lines), `total` (the sum of quantity × unit_price, 0 without lines) and `displayedStatus`;
// `wallet` is the payme_wallet_number setting, or null. Never fails: a failed read is empty.
nlohmann::json loadOrders(LocalDb& db, SettingsStore& settings);

// Pays the order by mobile money. Stores the wallet number (the field's trimmed text) in the
// payme_wallet_number setting before the call; an answer of 401 gets the token refreshed by
// force and the call sent once more. Answers {receipt: {orderReference, amount, currency,
// reference (null when none)}} when the portal says "completed", else {alert: the portal's
// message, or "Payment initiated — check your phone for the mobile money prompt."}.
// Throws marovi::Error: "Enter a mobile money wallet number to pay with." (nothing sent), "Not
// signed in — sign in again.", "Your web session has expired — sign in again.", the portal's
// `error` or "Payment failed (<status>)", or the transport's message.
nlohmann::json payOrder(LocalDb& db, SettingsStore& settings, PortalClient& portal,
                        const AccessTokenSource& token, const std::string& orderId,
                        const std::string& walletField);

}  // namespace marovi
