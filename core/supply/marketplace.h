// Marketplace — the supplier marketplace through the vendor's web portal: the catalogue of offers
// (with the cloud's `supplier_catalog` as the fallback when the portal refuses), the branch's
// supplier connection requests, and checkout of a cart with one supplier. Nothing of it is kept
// on the device. Every call throws marovi::Error with the text the screen shows:
//
// - loadCatalogue: "Not signed in — sign in to browse supplier catalog." without a token; a
//   refused portal call reads the fallback instead (its failure carries the cloud's message); no
//   answer at all fails with the transport's message (no fallback).
// - loadConnections: "No branch linked. ..." / "Not signed in — sign in to view connection
//   requests." / the portal's `error`, else "Failed to load connections (<status>)".
// - answerConnection: "Not signed in. Please sign in again." / the portal's `error`, else
//   "Failed (<status>)".
// - placeOrder: checks in this order, before any call: several suppliers, no branch, no token;
//   then the portal's `error`, else "Checkout failed (<status>)".
//
// A cart line is {item: <catalogue item>, quantity}. Thread-safe: it keeps no state of its own.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/data/settings_store.h"
#include "core/supply/portal_client.h"
#include "core/sync/rest_query.h"

namespace marovi {

inline constexpr const char* kNoBranchLinkedMessage =
    "No branch linked. Please link your pharmacy branch in Settings.";
inline constexpr const char* kSignInAgainMessage = "Not signed in. Please sign in again.";
inline constexpr const char* kOneSupplierPerOrderMessage =
    "All items in one order must be from the same supplier. Please checkout per supplier.";
inline constexpr const char* kWalletSetting = "payme_wallet_number";

// Runs a read of the cloud's tables (CloudClient::execute); throws with the cloud's message.
using CloudRead = std::function<nlohmann::json(const RestQuery&)>;

// The fallback read: the 100 newest active offers with their product and supplier.
RestQuery fallbackCatalogueQuery();

// A `supplier_catalog` row (with embedded `products` and `accounts`) as a catalogue item; every
// missing field takes its default ("Supplier", "Unnamed product", "Other", "TZS", 1, 0, false).
nlohmann::json catalogueItemFromCloud(const nlohmann::json& row);

// The sum over the lines of unitPrice × quantity: the total the cart shows and checkout uses.
double cartTotal(const nlohmann::json& lines);

// The wallet number an order or payment uses: the field's text without surrounding spaces, else
// the stored `payme_wallet_number` setting, else "".
std::string walletNumber(SettingsStore& settings, const std::string& field);

class Marketplace {
 public:
  Marketplace(SettingsStore& settings, PortalClient& portal, AccessTokenSource token,
              CloudRead cloudRead)
      : settings_(settings),
        portal_(portal),
        token_(std::move(token)),
        cloudRead_(std::move(cloudRead)) {}

  // The catalogue items.
  nlohmann::json loadCatalogue();
  // The branch's connection requests [{id, supplierName, status, requestedAt}].
  nlohmann::json loadConnections();
  void answerConnection(const std::string& connectionId, const std::string& status);
  // Sends the cart as one order. Null for an empty cart (nothing is sent); else {orderName
  // (orderRef, else orderId), total (the answer's, else the cart total), note (the answer's
  // message, else "Waiting on the supplier to approve it before payment.")}.
  nlohmann::json placeOrder(const nlohmann::json& lines, const std::string& walletField);

 private:
  std::string requireToken(const char* message);

  SettingsStore& settings_;
  PortalClient& portal_;
  AccessTokenSource token_;
  CloudRead cloudRead_;
};

}  // namespace marovi
