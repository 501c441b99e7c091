/*
 * Registers the marketplace methods around one shared Marketplace, which reaches the portal with
 * the cloud session's token and runs its queries through the session's client.
 */
#include "core/api/methods.h"
#include "core/supply/marketplace.h"

namespace marovi {

void registerMarketplaceMethods(Api& api, SettingsStore& settings, PortalClient& portal,
                                CloudSession& cloud) {
  // The shared_ptr is copied into each handler, so the Marketplace lives as long as the handlers
  // do; its callbacks hold cloud by reference, so the session must outlive the Api.
  auto marketplace = std::make_shared<Marketplace>(
      settings, portal, [&cloud](bool force) { return cloud.getAccessToken(force); },
      [&cloud](const RestQuery& query) { return cloud.cloudClient().execute(query); });
  const Access market = Access::to(Permission::canViewMarket);
  api.add("marketplace.catalogue", market,
          [marketplace](const Args&) -> Json { return marketplace->loadCatalogue(); });
  api.add("marketplace.connections", market,
          [marketplace](const Args&) -> Json { return marketplace->loadConnections(); });
  api.add("marketplace.answerConnection", market, [marketplace](const Args& a) -> Json {
    marketplace->answerConnection(a.text("connectionId"), a.text("status"));
    return nullptr;
  });
  // Totalling the cart needs no portal call and no token.
  api.add("marketplace.cartTotal", market,
          [](const Args& a) -> Json { return cartTotal(a.value("lines")); });
  api.add("marketplace.placeOrder", market, [marketplace](const Args& a) -> Json {
    return marketplace->placeOrder(a.value("lines"), a.optionalText("wallet").value_or(""));
  });
}

}  // namespace marovi
