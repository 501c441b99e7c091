// The vendor portal routes against a real cluster: rights of the caller, prices from the
// catalogue, the order life and the mobile-money sandbox's promise never to charge twice.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "cloud/localcloud/pg.h"
#include "cloud/localcloud/supplier_desk.h"
#include "cloud/localcloud/testing/local_cloud.h"

namespace marovi::localcloud {
namespace {

using nlohmann::json;
using testing::HttpAnswer;
using testing::LocalCloud;
using testing::LocalCloudOptions;

// The last digit picks the sandbox outcome: 0 completes, 8 waits and 9 declines. The spaces
// exercise walletDigits' stripping.
constexpr const char* kCompletingWallet = "0712 345 670";
constexpr const char* kPendingWallet = "0712 345 678";
constexpr const char* kDecliningWallet = "0712 345 679";

// Holds what a test needs to act as one pharmacy: its bearer token, and the account and branch it
// owns.
struct Pharmacy {
  std::string token;
  std::string accountId;
  std::string branchId;
};

class PortalTest : public ::testing::Test {
 protected:
  // Every test starts from a reset shared cloud with two suppliers, two active offers from the
  // first and one from the second, and one signed-in buyer.
  void SetUp() override {
    cloud().reset();
    addSupplier(db(), "Kilimanjaro Pharma", "", true);
    addSupplier(db(), "Pwani Medical", "", false);
    paracetamol_ = offer("Kilimanjaro Pharma", "Paracetamol", "3500");
    amoxicillin_ = offer("Kilimanjaro Pharma", "Amoxicillin", "12000");
    ibuprofen_ = offer("Pwani Medical", "Ibuprofen", "4200");
    buyer_ = pharmacy("alpha");
  }

  // A single cluster serves every test, and the reset in SetUp keeps the tests apart.
  static LocalCloud& cloud() { return LocalCloud::shared(); }
  static PgConnection& db() { return cloud().ownerConnection(); }

  static std::string offer(const std::string& supplier, const std::string& generic,
                           const std::string& price, bool active = true) {
    OfferSpec listing{supplier, generic, "", "Analgesics", price, 5, 100, "", "TZS", active};
    return publishOffer(db(), listing);
  }

  // Signs up the user, then inserts its account and branch directly. The branch's account then
  // carries the user's id, which is what ownsBranch looks for.
  static Pharmacy pharmacy(const std::string& name) {
    auto session = cloud().signUp(name + "@example.com", "secret1", {{"entity_name", name}});
    std::string userId = session["user"]["id"];
    std::string accountId = *cloud()
                                 .sql("INSERT INTO accounts (auth_user_id, name) VALUES ($1, $2) "
                                      "RETURNING id",
                                      {userId, name})
                                 .at(0)
                                 .at(0);
    std::string branchId = *cloud()
                                .sql("INSERT INTO branches (account_id, name) VALUES ($1, $2) "
                                     "RETURNING id",
                                     {accountId, name + " branch"})
                                .at(0)
                                .at(0);
    return {session["access_token"], accountId, branchId};
  }

  // A null body is sent as empty text, as the GET calls need.
  static HttpAnswer call(const std::string& method, const std::string& route, const json& body,
                         const std::string& token) {
    return cloud().request(method, "/api/marketplace/" + route,
                           body.is_null() ? "" : body.dump(), token);
  }

  // Places an order of `items` ({catalogId, quantity} pairs) for the buyer; answers its id.
  std::string placeOrder(const json& items) {
    // Uses EXPECT rather than ASSERT so the helper can still return; a failed checkout gives "".
    auto answer =
        call("POST", "checkout", {{"buyerBranchId", buyer_.branchId}, {"items", items}},
             buyer_.token);
    EXPECT_EQ(answer.status, 200) << answer.body;
    return answer.json().value("orderId", "");
  }

  std::string approvedOrder() {
    // Four units at 3500 give a total of 14000. The supplier's approval goes straight through the
    // database helper, not through the portal.
    std::string order = placeOrder(json::array({{{"catalogId", paracetamol_}, {"quantity", 4}}}));
    moveSupplierOrder(db(), order, "approve");
    return order;
  }

  HttpAnswer pay(const std::string& order, const std::string& wallet) {
    return call("POST", "pay-order", {{"orderId", order}, {"msisdn", wallet}}, buyer_.token);
  }

  static std::string one(const std::string& sql, const std::string& param) {
    auto rows = cloud().sql(sql, {param});
    // Answers "" both when there is no row and when the value is NULL.
    return rows.empty() || !rows[0][0] ? "" : *rows[0][0];
  }
  static std::string orderStatus(const std::string& order) {
    return one("SELECT status FROM orders WHERE id = $1", order);
  }
  static int paymentsOf(const std::string& order, const std::string& status) {
    return std::stoi(*cloud()
                          .sql("SELECT count(*) FROM payments WHERE order_id = $1 AND status = $2",
                               {order, status})
                          .at(0)
                          .at(0));
  }

  std::string paracetamol_, amoxicillin_, ibuprofen_;
  Pharmacy buyer_;
};

TEST_F(PortalTest, ProductsListActiveOffersAsCatalogueItems) {
  // An inactive offer is added, so the list must leave it out and keep the three active ones.
  offer("Pwani Medical", "Metformin", "6800", false);
  auto answer = call("GET", "products", nullptr, buyer_.token);
  ASSERT_EQ(answer.status, 200) << answer.body;
  auto products = answer.json()["products"];
  ASSERT_EQ(products.size(), 3u);
  for (const auto& item : products) EXPECT_NE(item["productName"], "Metformin");
  auto paracetamol = *std::find_if(products.begin(), products.end(),
                                   [&](const json& item) { return item["id"] == paracetamol_; });
  EXPECT_EQ(paracetamol["supplierName"], "Kilimanjaro Pharma");
  // json_build_object emits the numeric price as a JSON number, not text.
  EXPECT_EQ(paracetamol["unitPrice"], 3500);
  EXPECT_EQ(paracetamol["minOrderQty"], 5);
  EXPECT_EQ(paracetamol["verified"], true);
  // Without a token, callerUserId refuses with 401 before any route runs.
  EXPECT_EQ(call("GET", "products", nullptr, "").status, 401);
}

TEST_F(PortalTest, CheckoutTakesPricesFromTheCatalogueWhateverTheRequestSays) {
  // The request carries its own total and per-item prices, all of which the server ignores.
  // Catalogue prices give 2 × 3500 + 12000 = 19000.
  auto answer = call("POST", "checkout",
                     {{"buyerBranchId", buyer_.branchId},
                      {"msisdn", kCompletingWallet},
                      {"total", 1},
                      {"items",
                       {{{"catalogId", paracetamol_}, {"quantity", 2}, {"unitPrice", 1}},
                        {{"catalogId", amoxicillin_}, {"quantity", 1}, {"price", 0}}}}},
                     buyer_.token);
  ASSERT_EQ(answer.status, 200) << answer.body;
  auto body = answer.json();
  EXPECT_EQ(body["total"], 2 * 3500 + 12000);
  EXPECT_TRUE(body["orderRef"].get<std::string>().starts_with("PO-"));
  std::string order = body["orderId"];
  EXPECT_EQ(orderStatus(order), "pending");
  EXPECT_EQ(one("SELECT sum(quantity * unit_price)::text FROM order_line_items WHERE order_id = $1",
                order),
            "19000");
  // Checkout leaves exactly one "order" notification for the buyer's account.
  EXPECT_EQ(one("SELECT count(*) FROM notifications WHERE account_id = $1 AND kind = 'order'",
                buyer_.accountId),
            "1");
}

TEST_F(PortalTest, CheckoutRefusalsWriteNothing) {
  Pharmacy other = pharmacy("beta");
  std::string inactive = offer("Kilimanjaro Pharma", "Aspirin", "900", false);
  auto line = [](const std::string& id, json quantity) {
    return json{{"catalogId", id}, {"quantity", quantity}};
  };
  struct Case {
    const char* name;
    std::string branch;
    json items;
    std::string token;
    int status;
  } cases[] = {
      {"foreign branch", other.branchId, json::array({line(paracetamol_, 1)}), buyer_.token, 403},
      {"inactive offer", buyer_.branchId, json::array({line(inactive, 1)}), buyer_.token, 409},
      {"quantity 0", buyer_.branchId, json::array({line(paracetamol_, 0)}), buyer_.token, 400},
      {"fractional quantity", buyer_.branchId, json::array({line(paracetamol_, 1.5)}),
       buyer_.token, 400},
      {"two suppliers", buyer_.branchId,
       json::array({line(paracetamol_, 1), line(ibuprofen_, 1)}), buyer_.token, 400},
      {"no items", buyer_.branchId, json::array(), buyer_.token, 400},
      {"no token", buyer_.branchId, json::array({line(paracetamol_, 1)}), "", 401},
  };
  for (const auto& c : cases) {
    auto answer =
        call("POST", "checkout", {{"buyerBranchId", c.branch}, {"items", c.items}}, c.token);
    EXPECT_EQ(answer.status, c.status) << c.name << ": " << answer.body;
    EXPECT_TRUE(answer.json()["error"].is_string()) << c.name;
  }
  // count(*) comes back as text, hence the comparison with "0".
  EXPECT_EQ(cloud().sql("SELECT count(*) FROM orders").at(0).at(0), "0");
  EXPECT_EQ(cloud().sql("SELECT count(*) FROM order_line_items").at(0).at(0), "0");
}

// A retry after a completed payment meets the live completed row and gets 409, and still only one
// completed payment exists.
TEST_F(PortalTest, TwoPaymentsOfOneOrderChargeOnce) {
  std::string order = approvedOrder();
  auto first = pay(order, kCompletingWallet);
  ASSERT_EQ(first.status, 200) << first.body;
  EXPECT_EQ(first.json()["payment"]["status"], "completed");
  EXPECT_EQ(first.json()["total"], 4 * 3500);
  EXPECT_EQ(orderStatus(order), "confirmed");
  EXPECT_EQ(one("SELECT count(*) FROM notifications WHERE account_id = $1 AND kind = 'payment'",
                buyer_.accountId),
            "1");

  // The same request again, as a device does when the first answer was lost on the way.
  auto retried = pay(order, kCompletingWallet);
  EXPECT_EQ(retried.status, 409) << retried.body;
  EXPECT_EQ(retried.json()["error"], "This order is already paid.");
  EXPECT_EQ(paymentsOf(order, "completed"), 1);
}

// Four threads race to pay. The order's row lock lets the first one complete, and each later one
// sees a live payment.
TEST_F(PortalTest, ConcurrentPaymentsOfOneOrderChargeOnce) {
  std::string order = approvedOrder();
  std::vector<int> statuses(4);
  std::vector<std::thread> payers;
  for (size_t i = 0; i < statuses.size(); ++i) {
    payers.emplace_back([&, i] { statuses[i] = pay(order, kCompletingWallet).status; });
  }
  for (auto& payer : payers) payer.join();
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), 1);
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 409), 3);
  EXPECT_EQ(paymentsOf(order, "completed"), 1);
}

TEST_F(PortalTest, APendingWalletCompletesLaterAndIsNotChargedAgainMeanwhile) {
  // A one-second delay keeps the wait short. Until the payment settles, the order stays approved.
  cloud().configure(LocalCloudOptions{.paymentDelaySeconds = 1});
  std::string order = approvedOrder();
  auto started = pay(order, kPendingWallet);
  ASSERT_EQ(started.status, 200) << started.body;
  EXPECT_EQ(started.json()["payment"]["status"], "pending");
  EXPECT_EQ(orderStatus(order), "approved");
  // A second attempt while the first is pending finds the pending live payment and gets 409.
  EXPECT_EQ(pay(order, kPendingWallet).status, 409);

  // Polls up to 100 times at 100 ms, ten seconds at most, for the pending payment to be settled
  // and the order confirmed.
  for (int i = 0; i < 100 && orderStatus(order) != "confirmed"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(orderStatus(order), "confirmed");
  EXPECT_EQ(paymentsOf(order, "completed"), 1);
  EXPECT_EQ(paymentsOf(order, "pending"), 0);
}

TEST_F(PortalTest, ADecliningWalletLeavesTheOrderPayable) {
  std::string order = approvedOrder();
  auto declined = pay(order, kDecliningWallet);
  EXPECT_EQ(declined.status, 402);
  // The message names the stripped digits, not the typed spaced form.
  EXPECT_EQ(declined.json()["error"],
            "The wallet 0712345679 declined the payment (insufficient funds).");
  EXPECT_EQ(orderStatus(order), "approved");
  // The failed payment is not live, so a second wallet is accepted. One completed and one failed
  // row remain.
  EXPECT_EQ(pay(order, kCompletingWallet).status, 200);
  EXPECT_EQ(paymentsOf(order, "completed"), 1);
  EXPECT_EQ(paymentsOf(order, "failed"), 1);
}

TEST_F(PortalTest, PaymentRefusals) {
  std::string unapproved = placeOrder(json::array({{{"catalogId", paracetamol_}, {"quantity", 1}}}));
  // The first call is refused because the order is not approved. The second gets 400 because the
  // wallet is checked before the order is.
  EXPECT_EQ(pay(unapproved, kCompletingWallet).status, 409);
  EXPECT_EQ(pay(unapproved, "12ab").status, 400);

  Pharmacy other = pharmacy("beta");
  std::string order = approvedOrder();
  auto foreign =
      call("POST", "pay-order", {{"orderId", order}, {"msisdn", kCompletingWallet}}, other.token);
  EXPECT_EQ(foreign.status, 403);

  // Cancelling makes payment impossible. No payment row exists at all, since every refusal in this
  // test comes before any insert.
  moveSupplierOrder(db(), order, "cancel");
  EXPECT_EQ(pay(order, kCompletingWallet).status, 409);
  EXPECT_EQ(cloud().sql("SELECT count(*) FROM payments").at(0).at(0), "0");
}

TEST_F(PortalTest, SupplierMovesFollowTheOrderLifeAndStampUpdatedAt) {
  std::string order = approvedOrder();
  // Shipping before payment is refused. After payment, shipping moves updated_at forward and
  // cancelling is refused.
  EXPECT_THROW(moveSupplierOrder(db(), order, "ship"), marovi::Error);  // not paid yet
  ASSERT_EQ(pay(order, kCompletingWallet).status, 200);
  std::string paidAt = one("SELECT updated_at::text FROM orders WHERE id = $1", order);
  moveSupplierOrder(db(), order, "ship");
  EXPECT_GT(one("SELECT updated_at::text FROM orders WHERE id = $1", order), paidAt);
  EXPECT_THROW(moveSupplierOrder(db(), order, "cancel"), marovi::Error);  // paid orders ship
  moveSupplierOrder(db(), order, "deliver");
  EXPECT_EQ(orderStatus(order), "delivered");
  EXPECT_NE(one("SELECT delivered_at FROM orders WHERE id = $1", order), "");
  // One notification each for placing, approving, paying, shipping and delivering makes five.
  EXPECT_EQ(one("SELECT count(*) FROM notifications WHERE account_id = $1", buyer_.accountId),
            "5");  // placed, approved, paid, shipped, delivered
}

TEST_F(PortalTest, OnlyTheBranchAccountSeesAndAnswersItsConnectionRequests) {
  Pharmacy other = pharmacy("beta");
  // The connection request is created straight in the database for the buyer's branch.
  std::string request = requestConnection(db(), "Pwani Medical", buyer_.branchId);

  auto list = cloud().request(
      "GET", "/api/marketplace/connections?branchId=" + buyer_.branchId, "", buyer_.token);
  ASSERT_EQ(list.status, 200) << list.body;
  ASSERT_EQ(list.json()["connections"].size(), 1u);
  EXPECT_EQ(list.json()["connections"][0]["supplierName"], "Pwani Medical");
  EXPECT_EQ(list.json()["connections"][0]["status"], "pending");
  // Another account listing the same branch gets 403.
  EXPECT_EQ(cloud()
                .request("GET", "/api/marketplace/connections?branchId=" + buyer_.branchId, "",
                         other.token)
                .status,
            403);

  // Another account's answer is refused with 403 and leaves the request pending.
  auto foreign =
      call("PATCH", "connections", {{"connectionId", request}, {"status", "approved"}}, other.token);
  EXPECT_EQ(foreign.status, 403) << foreign.body;
  EXPECT_EQ(one("SELECT status FROM supplier_connections WHERE id = $1", request), "pending");

  // A status other than "approved" or "rejected" is refused with 400 before the database is
  // touched.
  EXPECT_EQ(call("PATCH", "connections", {{"connectionId", request}, {"status", "maybe"}},
                 buyer_.token)
                .status,
            400);
  auto answered =
      call("PATCH", "connections", {{"connectionId", request}, {"status", "rejected"}}, buyer_.token);
  EXPECT_EQ(answered.status, 200) << answered.body;
  EXPECT_EQ(one("SELECT status FROM supplier_connections WHERE id = $1", request), "rejected");
}

}  // namespace
}  // namespace marovi::localcloud
