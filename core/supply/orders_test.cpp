/*
 * Tests the order helpers against a seeded local database and a fake portal. The fixture's token
 * source answers "token-1" when not forced and `refreshed_` when forced, recording each force
 * flag. SetUp seeds two orders: o1 is approved, priced in KES and has two lines; o2 is placed
 * later, still awaiting approval, and has no lines. Tests cover displayed status, loading and
 * totals, the single 401 retry, each failure message, and the receipt and alert answers.
 */
#include "core/supply/orders.h"

#include <gtest/gtest.h>

#include "core/base/error.h"
#include "core/supply/marketplace.h"
#include "core/testing/fake_device_test.h"

namespace marovi {
namespace {

using Json = nlohmann::json;

HttpResponse answer(int status, const Json& body) { return {status, {}, body.dump()}; }

class OrdersTest : public testing::FakeDeviceTest {
 protected:
  PortalClient portal_{http_, "http://portal.test"};
  // Recording the flags lets a test check that the forced refresh comes second and only once.
  std::vector<bool> tokenAsks_;  // the force flag of each ask
  // Resetting it makes the forced refresh fail, as when the web session has expired.
  std::optional<std::string> refreshed_ = "token-2";
  AccessTokenSource token_ = [this](bool force) -> std::optional<std::string> {
    tokenAsks_.push_back(force);
    return force ? refreshed_ : std::optional<std::string>("token-1");
  };

  void SetUp() override {
    db_.writeDb(
        "INSERT INTO orders (id, order_reference, supplier_name, currency, status, placed_at, "
        "supplier_approved_at) VALUES ('o1', 'PO-1', 'Kilimanjaro', 'KES', 'pending', "
        "'2026-01-02T10:00:00.000Z', '2026-01-02T11:00:00.000Z'), ('o2', 'PO-2', 'Pwani', "
        "'TZS', 'pending', '2026-01-03T10:00:00.000Z', NULL)");
    db_.writeDb(
        "INSERT INTO order_line_items (id, order_id, product_name, quantity, unit_price) VALUES "
        "('l1', 'o1', 'Panadol', 3, 1500), ('l2', 'o1', 'Amoxil', 2, 250.25)");
  }

  // The default wallet is padded with spaces, so tests can check that the stored and sent number
  // are trimmed.
  Json pay(const std::string& wallet = " 0712 345 670 ") {
    return payOrder(db_, settings_, portal_, token_, "o1", wallet);
  }
  std::string payFailure(const std::string& wallet = "0712345670") {
    try {
      pay(wallet);
    } catch (const Error& error) {
      return error.what();
    }
    return "(no error)";
  }
};

// Only "pending" combined with a non-empty approval time is shown as "approved"; an approval time
// does not change a later status such as "shipped".
TEST_F(OrdersTest, DisplayedStatusIsApprovedOnlyForAPendingOrderWithAnApprovalTime) {
  struct Case {
    Json order;
    std::string shown;
  } cases[] = {
      {{{"status", "pending"}, {"supplier_approved_at", "2026-01-02T11:00:00.000Z"}}, "approved"},
      {{{"status", "pending"}, {"supplier_approved_at", ""}}, "pending"},
      {{{"status", "pending"}, {"supplier_approved_at", nullptr}}, "pending"},
      {{{"status", "shipped"}, {"supplier_approved_at", "2026-01-02T11:00:00.000Z"}}, "shipped"},
      {{{"status", "on_hold"}}, "on_hold"},
  };
  for (const auto& c : cases) EXPECT_EQ(displayedOrderStatus(c.order), c.shown) << c.order.dump();
}

// o2 comes first because its placed_at is later; with no lines, its total is 0.
TEST_F(OrdersTest, LoadOrdersGroupsLinesAndTotalsThemNewestFirst) {
  Json loaded = loadOrders(db_, settings_);
  ASSERT_EQ(loaded["orders"].size(), 2u);
  Json newest = loaded["orders"][0];
  EXPECT_EQ(newest["id"], "o2");
  EXPECT_EQ(newest["total"], 0);  // its lines have not arrived yet
  EXPECT_EQ(newest["lines"], Json::array());
  EXPECT_EQ(newest["displayedStatus"], "pending");
  Json older = loaded["orders"][1];
  // The two lines of o1: 4500 + 500.5 = 5000.5.
  EXPECT_DOUBLE_EQ(older["total"].get<double>(), 3 * 1500 + 2 * 250.25);
  EXPECT_EQ(older["lines"].size(), 2u);
  EXPECT_EQ(older["displayedStatus"], "approved");
  EXPECT_TRUE(loaded["wallet"].is_null());
}

// The first call answers 401 and the second succeeds. The test expects two token requests
// (unforced, then forced), the new token on the retry, the trimmed wallet in the body, and the
// portal's total in the receipt.
TEST_F(OrdersTest, A401IsRetriedOnceWithAForcedRefresh) {
  int calls = 0;
  http_.handle([&](const HttpRequest&) {
    return ++calls == 1 ? answer(401, {{"error", "expired"}})
                        : answer(200, {{"payment", {{"status", "completed"}, {"reference", "MM1"}}},
                                       {"total", 5000}});
  });
  Json result = pay();
  EXPECT_EQ(tokenAsks_, std::vector<bool>({false, true}));
  auto requests = http_.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].headers.at("Authorization"), "Bearer token-1");
  EXPECT_EQ(requests[1].headers.at("Authorization"), "Bearer token-2");
  EXPECT_EQ(Json::parse(requests[1].body), Json({{"orderId", "o1"}, {"msisdn", "0712 345 670"}}));
  EXPECT_EQ(result, Json({{"receipt",
                           {{"orderReference", "PO-1"},
                            {"amount", 5000},
                            {"currency", "KES"},
                            {"reference", "MM1"}}}}));
  EXPECT_EQ(settings_.getText(kWalletSetting), "0712 345 670");

  // A second 401 is a refusal like any other: no third call.
  calls = 0;
  http_.handle([&](const HttpRequest&) {
    ++calls;
    return answer(401, Json::object());
  });
  // Both calls refused: the fallback message carries the last status, and no third call is sent.
  EXPECT_EQ(payFailure(), "Payment failed (401)");
  EXPECT_EQ(calls, 2);
}

TEST_F(OrdersTest, FailuresCarryTheirMessages) {
  // A blank wallet sends nothing and stores nothing.
  EXPECT_EQ(payFailure("   "), "Enter a mobile money wallet number to pay with.");
  EXPECT_TRUE(http_.requests().empty());
  EXPECT_FALSE(settings_.getText(kWalletSetting));

  http_.handle([](const HttpRequest&) { return answer(401, Json::object()); });
  refreshed_.reset();
  // The forced refresh yields no token, yet the wallet was already stored before the first call.
  EXPECT_EQ(payFailure(), "Your web session has expired — sign in again.");
  EXPECT_EQ(settings_.getText(kWalletSetting), "0712345670");

  http_.handle([](const HttpRequest&) {
    return answer(402, {{"error", "The wallet declined the payment."}});
  });
  EXPECT_EQ(payFailure(), "The wallet declined the payment.");
  http_.handle([](const HttpRequest&) { return answer(409, Json::object()); });
  EXPECT_EQ(payFailure(), "Payment failed (409)");
}

// Without a portal total, the receipt sums the local lines; without any reference it is null. A
// top-level reference is used when the payment has none. A payment that is not completed gives the
// portal's message, or the default prompt when there is none.
TEST_F(OrdersTest, ACompletedPaymentFallsBackToTheLocalTotalAndAPendingOneAlerts) {
  http_.handle([](const HttpRequest&) {
    return answer(200, {{"payment", {{"status", "completed"}}}});
  });
  Json receipt = pay()["receipt"];
  EXPECT_DOUBLE_EQ(receipt["amount"].get<double>(), 3 * 1500 + 2 * 250.25);
  EXPECT_TRUE(receipt["reference"].is_null());

  http_.handle([](const HttpRequest&) {
    return answer(200, {{"payment", {{"status", "completed"}}}, {"reference", "TOP"}});
  });
  EXPECT_EQ(pay()["receipt"]["reference"], "TOP");

  http_.handle([](const HttpRequest&) {
    return answer(200, {{"payment", {{"status", "pending"}, {"message", "Check the phone."}}}});
  });
  EXPECT_EQ(pay(), Json({{"alert", "Check the phone."}}));
  http_.handle([](const HttpRequest&) { return answer(200, Json::object()); });
  EXPECT_EQ(pay(), Json({{"alert",
                          "Payment initiated — check your phone for the mobile money prompt."}}));
}

}  // namespace
}  // namespace marovi
