// The marketplace and orders of a device against the local cloud's portal, driven through the
// Api as the screens drive them: real sign-up, real tokens, the real sandbox wallet.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "cloud/localcloud/supplier_desk.h"
#include "cloud/localcloud/testing/local_cloud.h"
#include "core/api/core.h"
#include "core/base/error.h"
#include "core/testing/temp_dir.h"

namespace marovi {
namespace {

using localcloud::testing::LocalCloud;
using localcloud::testing::LocalCloudOptions;
using testing::TempDir;

LocalCloud& cloud() { return LocalCloud::shared(); }

// The system clock shifted, as on a device whose clock is wrong.
class ShiftedClock final : public Clock {
 public:
  explicit ShiftedClock(std::int64_t shiftMs) : shiftMs_(shiftMs) {}
  std::int64_t nowMs() const override { return systemClock().nowMs() + shiftMs_; }
  std::int64_t steadyMs() const override { return systemClock().steadyMs(); }

 private:
  std::int64_t shiftMs_;
};

// Counts the portal's pay-order calls that pass through.
class CountingTransport final : public HttpTransport {
 public:
  HttpResponse send(const HttpRequest& request) override {
    HttpResponse response = real_.send(request);
    if (request.url.find("/pay-order") != std::string::npos) {
      payCalls.push_back(response.status);
    }
    return response;
  }
  std::vector<int> payCalls;

 private:
  CurlTransport real_{{2000, 10000}};
};

// A registered pharmacy's device with its administrator signed in, pointed at the local cloud
// for both the cloud project and the portal.
struct Device {
  explicit Device(Clock* clock = nullptr) {
    setenv("MAROVI_PORTAL_URL", cloud().url().c_str(), 1);
    core = std::make_unique<Core>(
        dir.path(), CoreOptions{&http, clock, CloudConfig{cloud().url(), cloud().anonKey()}});
    core->db().initDb();
    call("onboarding.register", {{"pharmacyName", "Afya Pharmacy"},
                                 {"email", "afya@example.com"},
                                 {"password", "secret1"},
                                 {"pin", "1234"}});
    core->auth().setOperator(Json{{"id", "o1"}, {"name", "Asha"}, {"role", "admin"}});
  }
  ~Device() { core->shutdown(); }

  Json call(const std::string& method, const Json& params = Json::object()) {
    Json reply = core->api().call(method, params);
    if (reply.contains("error")) throw Error(reply["error"]["message"].get<std::string>());
    return reply["result"];
  }
  void sync() {
    for (int attempt = 0; attempt < 500; ++attempt) {
      if (call("sync.run").value("message", "") != "already syncing") return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    throw Error("a sync cycle never ended");
  }
  Json onlyOrder() {
    Json orders = call("orders.load")["orders"];
    EXPECT_EQ(orders.size(), 1u);
    return orders.empty() ? Json::object() : orders[0];
  }

  TempDir dir;
  CountingTransport http;
  std::unique_ptr<Core> core;
};

// A supplier with an active and an inactive offer; answers the active offer's id.
std::string seedOffers() {
  auto& db = cloud().ownerConnection();
  localcloud::addSupplier(db, "Kilimanjaro Pharma", "", true);
  localcloud::publishOffer(db, {"Kilimanjaro Pharma", "Aspirin", "", "", "900", 1, 10, "", "TZS",
                                false});
  return localcloud::publishOffer(
      db, {"Kilimanjaro Pharma", "Paracetamol", "Panadol", "Analgesics", "3500", 10, 800, "",
           "TZS", true});
}

class SupplyIntegration : public ::testing::Test {
 protected:
  void SetUp() override { cloud().reset(); }
};

TEST_F(SupplyIntegration, AnOrderGoesFromTheCartToPaidThroughThePortal) {
  std::string offer = seedOffers();
  Device device;

  Json catalogue = device.call("marketplace.catalogue");
  ASSERT_EQ(catalogue.size(), 1u);
  EXPECT_EQ(catalogue[0]["id"], offer);
  EXPECT_EQ(catalogue[0]["productName"], "Panadol");
  EXPECT_EQ(catalogue[0]["verified"], true);

  Json placed = device.call("marketplace.placeOrder",
                            {{"lines", {{{"item", catalogue[0]}, {"quantity", 12}}}}});
  EXPECT_EQ(placed["total"], 12 * 3500);
  std::string reference = placed["orderName"];

  device.sync();
  EXPECT_EQ(device.onlyOrder()["displayedStatus"], "pending");
  localcloud::moveSupplierOrder(cloud().ownerConnection(), reference, "approve");
  device.sync();
  Json order = device.onlyOrder();
  EXPECT_EQ(order["displayedStatus"], "approved");
  EXPECT_EQ(order["total"], 12 * 3500);

  Json paid = device.call("orders.pay", {{"orderId", order["id"]}, {"wallet", " 0712 345 670 "}});
  EXPECT_EQ(paid["receipt"]["orderReference"], reference);
  EXPECT_EQ(paid["receipt"]["amount"], 12 * 3500);
  EXPECT_TRUE(paid["receipt"]["reference"].is_string());
  device.sync();
  EXPECT_EQ(device.onlyOrder()["displayedStatus"], "confirmed");
  EXPECT_EQ(device.call("orders.load")["wallet"], "0712 345 670");

  // Paying again is refused by the portal, with its own words.
  try {
    device.call("orders.pay", {{"orderId", order["id"]}, {"wallet", "0712345670"}});
    ADD_FAILURE() << "a second payment was accepted";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "This order is already paid.");
  }
}

TEST_F(SupplyIntegration, AnExpiredTokenIsRefreshedOnceAndThePaymentSentAgain) {
  cloud().configure(LocalCloudOptions{.accessTokenSeconds = 5});
  seedOffers();
  // A device clock an hour behind sees its token as fresh when the portal already refuses it.
  ShiftedClock behind(-3600 * 1000);
  Device device(&behind);
  Json catalogue = device.call("marketplace.catalogue");
  Json placed = device.call("marketplace.placeOrder",
                            {{"lines", {{{"item", catalogue[0]}, {"quantity", 10}}}}});
  std::string reference = placed["orderName"];
  localcloud::moveSupplierOrder(cloud().ownerConnection(), reference, "approve");
  std::string orderId =
      *cloud().sql("SELECT id FROM orders WHERE order_reference = $1", {reference}).at(0).at(0);

  std::this_thread::sleep_for(std::chrono::milliseconds(5500));  // the token expires
  Json paid = device.call("orders.pay", {{"orderId", orderId}, {"wallet", "0712345670"}});
  EXPECT_TRUE(paid.contains("receipt")) << paid.dump();
  EXPECT_EQ(device.http.payCalls, std::vector<int>({401, 200}));
}

}  // namespace
}  // namespace marovi
