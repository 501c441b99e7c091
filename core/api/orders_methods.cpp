/*
 * Registers the two administrator-only supply-order methods: orders.load reads the orders, and
 * orders.pay pays one by its orderId, with an optional wallet that reads as empty when absent.
 * orders.pay hands payOrder a callback that fetches the cloud access token, forced or not. Every
 * handler captures its stores by reference, so they must outlive the Api.
 */
#include "core/api/methods.h"
#include "core/supply/orders.h"

namespace marovi {

void registerOrdersMethods(Api& api, LocalDb& db, SettingsStore& settings, PortalClient& portal,
                           CloudSession& cloud) {
  api.add("orders.load", Access::admin(),
          [&db, &settings](const Args&) -> Json { return loadOrders(db, settings); });
  api.add("orders.pay", Access::admin(), [&db, &settings, &portal, &cloud](const Args& a) -> Json {
    return payOrder(db, settings, portal,
                    [&cloud](bool force) { return cloud.getAccessToken(force); },
                    a.text("orderId"), a.optionalText("wallet").value_or(""));
  });
}

}  // namespace marovi
