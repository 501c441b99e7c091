/*
 * Tests Marketplace against a fake HTTP transport and a fake cloud reader. The fixture sends
 * portal calls through `http_`. It hands the market a token source that returns `token_` whatever
 * the force flag. Its cloud reader records each RestQuery and answers `cloudRows_`. Tests cover
 * mapping cloud rows to catalogue items, when the catalogue falls back to the cloud, how checkout
 * builds and reads its request, which wallet gets sent, and the connection requests.
 */
#include "core/supply/marketplace.h"

#include <gtest/gtest.h>

#include "core/base/error.h"
#include "core/testing/fake_device_test.h"

namespace marovi {
namespace {

using Json = nlohmann::json;

// Builds a response with the given status, no headers, and the JSON serialized as its body.
HttpResponse answer(int status, const Json& body) { return {status, {}, body.dump()}; }

// Builds a cart line shaped as placeOrder reads it; line("c1", "s1", 1500, 2) adds 1500 × 2 = 3000
// to a total.
Json line(const std::string& id, const std::string& supplier, double price, int quantity) {
  return {{"item", {{"id", id}, {"supplierId", supplier}, {"unitPrice", price}}},
          {"quantity", quantity}};
}

// Returns the message of a thrown marovi::Error, or "(no error)" so a missing throw fails the
// comparison with readable output; other exception types pass through.
std::string messageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Error& error) {
    return error.what();
  }
  return "(no error)";
}

class MarketplaceTest : public testing::FakeDeviceTest {
 protected:
  // Declared before `market_`, which takes it by reference, so it is constructed first.
  PortalClient portal_{http_, "http://portal.test"};
  // Resetting it makes every token request answer none, as when not signed in.
  std::optional<std::string> token_ = "token-1";
  // Each query the market sends to the cloud, in order; tests count and inspect these.
  std::vector<RestQuery> cloudReads_;
  Json cloudRows_ = Json::array();
  // Declared after every member its lambdas capture, so those members exist when it is built.
  Marketplace market_{settings_, portal_, [this](bool) { return token_; },
                      [this](const RestQuery& query) {
                        cloudReads_.push_back(query);
                        return cloudRows_;
                      }};

  void linkBranch() { settings_.setSetting("branch_id", "branch-1"); }
  // A fresh database holds a first-run branch id; an unlinked device has none.
  void unlinkBranch() { settings_.removeLinkKeys(); }
  // Needs at least one request to have been sent; reads the body of the latest one.
  Json sentBody() { return Json::parse(http_.requests().back().body); }
};

// The price string "3500.5" comes out as the number 3500.5, and brand_name wins over generic_name
// for productName. Null `products` and `accounts` get every default listed below.
TEST_F(MarketplaceTest, FallbackRowsBecomeCatalogueItemsWithDefaultsForMissingFields) {
  Json full = {{"id", "c1"},
               {"supplier_id", "s1"},
               {"price", "3500.5"},
               {"currency", "KES"},
               {"min_order_qty", 10},
               {"stock_qty", 40},
               {"pack_size", "100 tablets"},
               {"products", {{"generic_name", "Paracetamol"}, {"brand_name", "Panadol"},
                             {"category", "Analgesics"}}},
               {"accounts", {{"name", "Kilimanjaro"}, {"verified", true}}}};
  Json item = catalogueItemFromCloud(full);
  EXPECT_EQ(item, Json({{"id", "c1"}, {"supplierId", "s1"}, {"supplierName", "Kilimanjaro"},
                        {"productName", "Panadol"}, {"genericName", "Paracetamol"},
                        {"category", "Analgesics"}, {"packSize", "100 tablets"},
                        {"unitPrice", 3500.5}, {"currency", "KES"}, {"minOrderQty", 10},
                        {"stockAvailable", 40}, {"verified", true}}));

  Json bare = catalogueItemFromCloud({{"id", "c2"}, {"supplier_id", "s2"}, {"price", 900},
                                      {"products", nullptr}, {"accounts", nullptr}});
  EXPECT_EQ(bare["supplierName"], "Supplier");
  EXPECT_EQ(bare["productName"], "Unnamed product");
  EXPECT_EQ(bare["genericName"], "");
  EXPECT_EQ(bare["category"], "Other");
  EXPECT_EQ(bare["packSize"], "");
  EXPECT_EQ(bare["currency"], "TZS");
  EXPECT_EQ(bare["minOrderQty"], 1);
  EXPECT_EQ(bare["stockAvailable"], 0);
  EXPECT_EQ(bare["verified"], false);

  // With no brand name, productName falls back to the generic name.
  EXPECT_EQ(catalogueItemFromCloud({{"products", {{"generic_name", "Ibuprofen"}}}})["productName"],
            "Ibuprofen");
}

// A 200 from the portal passes its `products` through unchanged and never reads the cloud. A 503
// reads the cloud and maps its rows. A transport failure throws and skips the cloud. A missing
// token refuses.
TEST_F(MarketplaceTest, CatalogueFallsBackToTheCloudOnlyWhenThePortalRefuses) {
  http_.handle([](const HttpRequest&) { return answer(200, {{"products", {{{"id", "p1"}}}}}); });
  EXPECT_EQ(market_.loadCatalogue(), Json::array({{{"id", "p1"}}}));
  EXPECT_EQ(http_.requests().back().headers.at("Authorization"), "Bearer token-1");
  EXPECT_TRUE(cloudReads_.empty());

  cloudRows_ = Json::array({{{"id", "c1"}, {"price", 5}}});
  http_.handle([](const HttpRequest&) { return answer(503, {{"error", "down"}}); });
  Json items = market_.loadCatalogue();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]["category"], "Other");
  ASSERT_EQ(cloudReads_.size(), 1u);
  // Renders the recorded query against a dummy base URL only to check its active-status filter and
  // its row limit.
  std::string url = cloudReads_[0].toRequest("http://cloud.test").url;
  EXPECT_NE(url.find("status=eq.active"), std::string::npos) << url;
  EXPECT_NE(url.find("limit=100"), std::string::npos) << url;

  http_.offline();
  EXPECT_THROW(market_.loadCatalogue(), Error);
  // Still one read, so a network failure is not treated as a portal refusal.
  EXPECT_EQ(cloudReads_.size(), 1u);

  token_.reset();
  EXPECT_EQ(messageOf([&] { market_.loadCatalogue(); }),
            "Not signed in — sign in to browse supplier catalog.");
}

// In the second case the portal gives only an orderId, so the name falls back to it. The total
// comes from the cart: 2 × 1500 + 4 × 250.5 = 3000 + 1002 = 4002. The note gets the default text.
TEST_F(MarketplaceTest, CheckoutMessageFallsBackPieceByPiece) {
  linkBranch();
  Json cart = Json::array({line("c1", "s1", 1500, 2), line("c2", "s1", 250.5, 4)});
  struct Case {
    Json answer;
    Json expected;
  } cases[] = {
      {{{"orderRef", "PO-1"}, {"orderId", "o1"}, {"total", 7}, {"message", "Sent."}},
       {{"orderName", "PO-1"}, {"total", 7}, {"note", "Sent."}}},
      {{{"orderId", "o1"}},
       {{"orderName", "o1"},
        {"total", 4002},
        {"note", "Waiting on the supplier to approve it before payment."}}},
  };
  for (const auto& c : cases) {
    http_.handle([&](const HttpRequest&) { return answer(200, c.answer); });
    EXPECT_EQ(market_.placeOrder(cart, ""), c.expected) << c.answer.dump();
  }
  // Both cases send the same cart, so the last body stands for either.
  Json sent = sentBody();
  EXPECT_EQ(sent["buyerBranchId"], "branch-1");
  EXPECT_EQ(sent["items"], Json::array({{{"catalogId", "c1"}, {"quantity", 2}},
                                        {{"catalogId", "c2"}, {"quantity", 4}}}));

  // A 403 carrying `error` text surfaces that text. A 502 with a non-JSON body gets the
  // status-numbered fallback.
  http_.handle([](const HttpRequest&) { return answer(403, {{"error", "Not your branch."}}); });
  EXPECT_EQ(messageOf([&] { market_.placeOrder(cart, ""); }), "Not your branch.");
  http_.handle([](const HttpRequest&) { return HttpResponse{502, {}, "<html>"}; });
  EXPECT_EQ(messageOf([&] { market_.placeOrder(cart, ""); }), "Checkout failed (502)");
}

// An empty cart gives null JSON. The other refusals are mixed suppliers, no linked branch and no
// token. The empty request log at the end proves none of these reaches the network.
TEST_F(MarketplaceTest, CheckoutRefusesBeforeAnyCall) {
  http_.handle([](const HttpRequest&) { return answer(200, Json::object()); });
  EXPECT_EQ(market_.placeOrder(Json::array(), ""), Json());
  Json mixed = Json::array({line("c1", "s1", 10, 1), line("c2", "s2", 10, 1)});
  EXPECT_EQ(messageOf([&] { market_.placeOrder(mixed, ""); }), kOneSupplierPerOrderMessage);
  Json cart = Json::array({line("c1", "s1", 10, 1)});
  unlinkBranch();
  EXPECT_EQ(messageOf([&] { market_.placeOrder(cart, ""); }), kNoBranchLinkedMessage);
  linkBranch();
  token_.reset();
  EXPECT_EQ(messageOf([&] { market_.placeOrder(cart, ""); }), kSignInAgainMessage);
  EXPECT_TRUE(http_.requests().empty());
}

// A blank field falls back to the stored wallet, or to "" when none is stored. A non-blank field
// is trimmed and sent. The stored value is left unchanged either way.
TEST_F(MarketplaceTest, TheWalletIsTheFieldElseTheStoredNumberElseEmpty) {
  linkBranch();
  http_.handle([](const HttpRequest&) { return answer(200, {{"orderId", "o1"}}); });
  Json cart = Json::array({line("c1", "s1", 10, 1)});
  market_.placeOrder(cart, "   ");
  EXPECT_EQ(sentBody()["msisdn"], "");
  settings_.setSetting(kWalletSetting, "0712000111");
  market_.placeOrder(cart, "  ");
  EXPECT_EQ(sentBody()["msisdn"], "0712000111");
  market_.placeOrder(cart, " 0755 000 222 ");
  EXPECT_EQ(sentBody()["msisdn"], "0755 000 222");
  EXPECT_EQ(settings_.getText(kWalletSetting), "0712000111");  // the field is not stored
}

// Loading and answering need a linked branch and a token. A refused PATCH reports "Failed
// (<status>)".
TEST_F(MarketplaceTest, ConnectionRequestsNeedABranchAndATokenAndCarryThePortalsRefusal) {
  unlinkBranch();
  EXPECT_EQ(messageOf([&] { market_.loadConnections(); }), kNoBranchLinkedMessage);
  linkBranch();
  http_.handle([](const HttpRequest& r) {
    // Only the answer is refused, so the load above still succeeds.
    if (r.method == "PATCH") return answer(403, Json::object());
    return answer(200, {{"connections", {{{"id", "r1"}, {"status", "pending"}}}}});
  });
  EXPECT_EQ(market_.loadConnections().size(), 1u);
  EXPECT_NE(http_.requests().back().url.find("branchId=branch-1"), std::string::npos);
  EXPECT_EQ(messageOf([&] { market_.answerConnection("r1", "approved"); }), "Failed (403)");
  // The refused PATCH still carried the connection id and the new status.
  EXPECT_EQ(sentBody(), Json({{"connectionId", "r1"}, {"status", "approved"}}));
  token_.reset();
  EXPECT_EQ(messageOf([&] { market_.loadConnections(); }),
            "Not signed in — sign in to view connection requests.");
}

}  // namespace
}  // namespace marovi
