/*
 * Marketplace methods take a token through token_, call the portal, and turn a refusal into Error
 * carrying the portal's text or a fallback that includes the status. The free functions shape
 * data. The fallback query and the row mapping serve loadCatalogue when the portal refuses, and
 * cartTotal and walletNumber serve placeOrder. Nothing is kept between calls beyond the settings,
 * portal and callables given at construction.
 */
#include "core/supply/marketplace.h"

#include <set>

#include "core/base/error.h"
#include "core/base/json_fields.h"
#include "core/base/text.h"

namespace marovi {
namespace {

using Json = nlohmann::json;

// Any key whose text comes back empty takes the fallback, not only a missing key.
std::string nonEmptyText(const Json& object, const char* key, const std::string& fallback) {
  std::string text = textOf(object, key);
  return text.empty() ? fallback : text;
}

}  // namespace

RestQuery fallbackCatalogueQuery() {
  // Only active offers, newest updated_at first, capped at 100. Products are embedded and accounts
  // are joined through supplier_id.
  RestQuery query("supplier_catalog");
  query
      .select("id,supplier_id,price,currency,min_order_qty,stock_qty,lead_time_days,pack_size,"
              "products(id,generic_name,brand_name,category),accounts!supplier_id(id,name,verified)")
      .eq("status", "active")
      .order("updated_at", false)
      .limit(100);
  return query;
}

Json catalogueItemFromCloud(const Json& row) {
  Json product = valueOr(row, "products", Json::object());
  Json supplier = valueOr(row, "accounts", Json::object());
  std::string generic = textOf(product, "generic_name");
  // productName prefers the brand, then the generic name, then "Unnamed product". For example, an
  // empty brand with generic "Cetirizine" gives "Cetirizine".
  return {{"id", valueOrNull(row, "id")},
          {"supplierId", valueOrNull(row, "supplier_id")},
          {"supplierName", nonEmptyText(supplier, "name", "Supplier")},
          {"productName",
           nonEmptyText(product, "brand_name", generic.empty() ? "Unnamed product" : generic)},
          {"genericName", generic},
          {"category", nonEmptyText(product, "category", "Other")},
          {"packSize", textOf(row, "pack_size")},
          {"unitPrice", decimalFrom(valueOrNull(row, "price")).value_or(0)},
          {"currency", nonEmptyText(row, "currency", "TZS")},
          {"minOrderQty", valueOr(row, "min_order_qty", 1)},
          {"stockAvailable", valueOr(row, "stock_qty", 0)},
          {"verified", valueOr(supplier, "verified", false)}};
}

// A line missing its item, unitPrice or quantity adds 0. For example, lines of 1500 × 3 and 200 ×
// 2 give 4900.
double cartTotal(const Json& lines) {
  double total = 0;
  for (const auto& line : lines) {
    double price = decimalFrom(valueOrNull(valueOr(line, "item", Json::object()), "unitPrice"))
                       .value_or(0);
    total += price * decimalFrom(valueOrNull(line, "quantity")).value_or(0);
  }
  return total;
}

std::string walletNumber(SettingsStore& settings, const std::string& field) {
  std::string typed = trimmed(field);
  // A typed number wins over the stored setting.
  if (!typed.empty()) return typed;
  return settings.getText(kWalletSetting).value_or("");
}

std::string Marketplace::requireToken(const char* message) {
  auto token = token_(false);
  // No token gives Permission with the caller's own message.
  if (!token) throw Error(message, ErrorKind::Permission);
  return *token;
}

Json Marketplace::loadCatalogue() {
  std::string token = requireToken("Not signed in — sign in to browse supplier catalog.");
  HttpResponse answer = portal_.send("GET", "/api/marketplace/products", token);
  // A successful answer's products are returned as the portal sent them. Otherwise the cloud rows
  // are mapped, and a failing cloudRead throws straight out.
  if (succeeded(answer)) return valueOr(portalBody(answer), "products", Json::array());
  Json items = Json::array();
  for (const auto& row : cloudRead_(fallbackCatalogueQuery())) {
    items.push_back(catalogueItemFromCloud(row));
  }
  return items;
}

Json Marketplace::loadConnections() {
  auto branch = settings_.branchId();
  // The branch is checked before the token, so a device with no branch gets the branch message
  // even when signed out.
  if (!branch) throw Error(kNoBranchLinkedMessage, ErrorKind::InvalidInput);
  std::string token = requireToken("Not signed in — sign in to view connection requests.");
  HttpResponse answer =
      portal_.send("GET", "/api/marketplace/connections?branchId=" + urlEncode(*branch), token);
  if (!succeeded(answer)) {
    // The HTTP status travels with the Error.
    throw Error(portalRefusal(answer, "Failed to load connections (" +
                                          std::to_string(answer.status) + ")"),
                answer.status);
  }
  return valueOr(portalBody(answer), "connections", Json::array());
}

void Marketplace::answerConnection(const std::string& connectionId, const std::string& status) {
  std::string token = requireToken(kSignInAgainMessage);
  HttpResponse answer = portal_.send("PATCH", "/api/marketplace/connections", token,
                                     Json{{"connectionId", connectionId}, {"status", status}});
  if (!succeeded(answer)) {
    throw Error(portalRefusal(answer, "Failed (" + std::to_string(answer.status) + ")"),
                answer.status);
  }
}

Json Marketplace::placeOrder(const Json& lines, const std::string& walletField) {
  // An empty cart returns null before any branch, token or supplier check.
  if (!lines.is_array() || lines.empty()) return nullptr;
  std::set<std::string> suppliers;
  Json items = Json::array();
  for (const auto& line : lines) {
    Json item = valueOr(line, "item", Json::object());
    // An item with no supplierId counts as supplier "". For example, lines from "s1", "s1" and
    // "s2" give two suppliers and are refused.
    suppliers.insert(textOf(item, "supplierId"));
    // Only the catalogue id and quantity of each line are sent; prices come from the portal.
    items.push_back({{"catalogId", valueOrNull(item, "id")}, {"quantity", valueOrNull(line, "quantity")}});
  }
  if (suppliers.size() > 1) throw Error(kOneSupplierPerOrderMessage, ErrorKind::InvalidInput);
  auto branch = settings_.branchId();
  if (!branch) throw Error(kNoBranchLinkedMessage, ErrorKind::InvalidInput);
  std::string token = requireToken(kSignInAgainMessage);

  HttpResponse answer =
      portal_.send("POST", "/api/marketplace/checkout", token,
                   Json{{"buyerBranchId", *branch},
                        {"items", items},
                        {"msisdn", walletNumber(settings_, walletField)}});
  if (!succeeded(answer)) {
    throw Error(portalRefusal(answer, "Checkout failed (" + std::to_string(answer.status) + ")"),
                answer.status);
  }
  Json body = portalBody(answer);
  std::string orderName = textOf(body, "orderRef");
  // orderRef is preferred and orderId is the fallback; both missing gives "".
  if (orderName.empty()) orderName = textOf(body, "orderId");
  auto total = decimalFrom(valueOrNull(body, "total"));
  return {{"orderName", orderName},
          {"total", total.value_or(cartTotal(lines))},
          {"note", nonEmptyText(body, "message",
                                "Waiting on the supplier to approve it before payment.")}};
}

}  // namespace marovi
