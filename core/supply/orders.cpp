/*
 * Maps cloud order and line rows to local records and derives how a stored order is shown.
 * loadOrders reads the local tables, attaches each order's lines, sums them into a total and adds
 * the displayed status. payOrder trims and stores the wallet, asks for a token and posts the
 * payment, retrying once with a forced refresh after a 401. It then turns the portal's answer into
 * either a receipt or an alert.
 */
#include "core/supply/orders.h"

#include <map>

#include "core/base/error.h"
#include "core/base/json_fields.h"
#include "core/base/text.h"
#include "core/supply/marketplace.h"

namespace marovi {

// The seller's name comes from the embedded `accounts` object. When that object is missing, an
// empty object stands in so the name defaults to "Supplier".
nlohmann::json orderFromCloud(const nlohmann::json& cloudRow) {
  nlohmann::json seller = valueOr(cloudRow, "accounts", nlohmann::json::object());
  nlohmann::json record = {{"id", valueOrNull(cloudRow, "id")},
                           {"order_reference", valueOrNull(cloudRow, "order_reference")},
                           {"supplier_name", valueOr(seller, "name", "Supplier")},
                           {"currency", valueOr(cloudRow, "currency", "TZS")},
                           {"status", valueOrNull(cloudRow, "status")}};
  // Each timestamp column is copied as is, or null when the row lacks it.
  for (const char* column : {"note", "placed_at", "supplier_approved_at", "confirmed_at",
                             "shipped_at", "delivered_at", "cancelled_at", "updated_at"}) {
    record[column] = valueOrNull(cloudRow, column);
  }
  return record;
}

// Keeps just these five columns, with null for any that are missing; every other field of the row
// is dropped.
nlohmann::json orderLineFromCloud(const nlohmann::json& cloudRow) {
  nlohmann::json record = nlohmann::json::object();
  for (const char* column : {"id", "order_id", "product_name", "quantity", "unit_price"}) {
    record[column] = valueOrNull(cloudRow, column);
  }
  return record;
}

std::string displayedOrderStatus(const nlohmann::json& order) {
  std::string status = textOf(order, "status");
  // A null or empty approval time leaves "pending" as it is, and any other status is returned
  // unchanged even when approved.
  if (status == "pending" && !textOf(order, "supplier_approved_at").empty()) return "approved";
  return status;
}

namespace {

// A missing or unreadable quantity or price counts as 0, so that line adds nothing. For example, 3
// × 1500 gives 4500.
double lineAmount(const nlohmann::json& line) {
  return decimalFrom(valueOrNull(line, "quantity")).value_or(0) *
         decimalFrom(valueOrNull(line, "unit_price")).value_or(0);
}

}  // namespace

nlohmann::json loadOrders(LocalDb& db, SettingsStore& settings) {
  std::map<std::string, nlohmann::json> linesByOrder;
  // Groups every line by its order id first, keeping insertion (rowid) order within each order.
  for (auto& line : db.queryDb("SELECT id, order_id, product_name, quantity, unit_price FROM "
                               "order_line_items ORDER BY rowid")) {
    auto& lines = linesByOrder[textOf(line, "order_id")];
    // The map's new entry starts as null and becomes an array on its first line.
    if (lines.is_null()) lines = nlohmann::json::array();
    lines.push_back(line);
  }
  nlohmann::json orders = nlohmann::json::array();
  for (auto& order : db.queryDb("SELECT id, order_reference, supplier_name, currency, status, "
                                "placed_at, supplier_approved_at FROM orders "
                                "ORDER BY placed_at DESC")) {
    auto found = linesByOrder.find(textOf(order, "id"));
    // An order with no local lines gets an empty array and a total of 0.
    order["lines"] = found == linesByOrder.end() ? nlohmann::json::array() : found->second;
    double total = 0;
    for (const auto& line : order["lines"]) total += lineAmount(line);
    order["total"] = total;
    order["displayedStatus"] = displayedOrderStatus(order);
    orders.push_back(order);
  }
  auto wallet = settings.getText(kWalletSetting);
  // The wallet is null when the setting has never been stored.
  return {{"orders", orders}, {"wallet", wallet ? nlohmann::json(*wallet) : nlohmann::json()}};
}

nlohmann::json payOrder(LocalDb& db, SettingsStore& settings, PortalClient& portal,
                        const AccessTokenSource& token, const std::string& orderId,
                        const std::string& walletField) {
  std::string wallet = trimmed(walletField);
  // A blank field is refused before any token is requested or anything is stored.
  if (wallet.empty()) {
    throw Error("Enter a mobile money wallet number to pay with.", ErrorKind::InvalidInput);
  }
  auto accessToken = token(false);
  if (!accessToken) throw Error("Not signed in — sign in again.", ErrorKind::Permission);
  // Stored before sending, so the number is kept even when the payment then fails.
  settings.setSetting(kWalletSetting, wallet);

  nlohmann::json request = {{"orderId", orderId}, {"msisdn", wallet}};
  HttpResponse answer = portal.send("POST", "/api/marketplace/pay-order", *accessToken, request);
  // Retried only once; a second 401 falls through to the refusal below.
  if (answer.status == 401) {
    accessToken = token(true);
    if (!accessToken) {
      throw Error("Your web session has expired — sign in again.", ErrorKind::Permission);
    }
    answer = portal.send("POST", "/api/marketplace/pay-order", *accessToken, request);
  }
  // Parsed before the status is checked, so a non-JSON answer throws the read error even when the
  // status is a refusal.
  nlohmann::json body = portalBody(answer);
  if (!succeeded(answer)) {
    throw Error(portalRefusal(answer, "Payment failed (" + std::to_string(answer.status) + ")"),
                answer.status);
  }

  // A missing payment object, or any status other than "completed", yields an alert, never a
  // receipt.
  nlohmann::json payment = valueOr(body, "payment", nlohmann::json::object());
  if (textOf(payment, "status") != "completed") {
    std::string message = textOf(payment, "message");
    return {{"alert", message.empty()
                          ? "Payment initiated — check your phone for the mobile money prompt."
                          : message}};
  }
  auto rows = db.queryDb("SELECT order_reference, currency FROM orders WHERE id = ?", {orderId});
  // An order missing from the local table still gets a receipt, with a null reference and currency
  // "TZS".
  nlohmann::json order = rows.empty() ? nlohmann::json::object() : rows.front();
  // The portal's total is preferred; without it, the local lines are summed.
  auto amount = decimalFrom(valueOrNull(body, "total"));
  if (!amount) {
    double total = 0;
    for (const auto& line : db.queryDb(
             "SELECT quantity, unit_price FROM order_line_items WHERE order_id = ?", {orderId})) {
      total += lineAmount(line);
    }
    amount = total;
  }
  std::string reference = textOf(payment, "reference");
  // The payment's own reference wins over the body's top-level one.
  if (reference.empty()) reference = textOf(body, "reference");
  return {{"receipt",
           {{"orderReference", valueOrNull(order, "order_reference")},
            {"amount", *amount},
            {"currency", valueOr(order, "currency", "TZS")},
            {"reference", reference.empty() ? nlohmann::json() : nlohmann::json(reference)}}}};
}

}  // namespace marovi
