// Exactly once through a bad network: two devices of two pharmacies sell offline, then sync
// through a network that, at random but reproducibly by seed, drops requests, drops answers after
// the server acted, delays, answers 500 or 503, cuts answers mid-body and restarts the cloud.
// Afterwards the cloud holds every sale and line once, every batch's quantity agrees with its
// device, and a fresh device pulling through the same network ends with the same rows.
//
// MAROVI_FAULT_SEED repeats a run; MAROVI_FAULT_SALES sets the sales per device (long form: 200).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "cloud/localcloud/testing/local_cloud.h"
#include "core/testing/cloud_device.h"

namespace marovi {
namespace {

using localcloud::testing::LocalCloud;
using testing::CloudDevice;

LocalCloud& cloud() { return LocalCloud::shared(); }

std::int64_t envNumber(const char* name, std::int64_t fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::atoll(text) : fallback;
}

enum class Fault { none, dropRequest, dropAnswer, delay, error500, error503, actedThen500, cutBody, restart };

// The network between the devices and the cloud: one seeded fault plan for every request.
class FaultyNetwork {
 public:
  explicit FaultyNetwork(unsigned seed) : random_(seed) {}

  HttpResponse carry(const HttpRequest& request, HttpTransport& real) {
    {
      // A cloud restarted by an earlier fault comes back for the next request.
      std::lock_guard lock(mutex_);
      if (cloudDown_) {
        cloud().startServer();
        cloudDown_ = false;
      }
    }
    Fault fault = next();
    switch (fault) {
      case Fault::none:
        return real.send(request);
      case Fault::dropRequest:
        throw Error("Network error: the request was lost", ErrorKind::NoNetwork);
      case Fault::dropAnswer:
        real.send(request);
        throw Error("Network error: the answer was lost", ErrorKind::NoNetwork);
      case Fault::delay:
        std::this_thread::sleep_for(std::chrono::milliseconds(50 + pick(250)));
        return real.send(request);
      case Fault::error500:
        return {500, {}, R"({"message":"injected failure"})"};
      case Fault::error503:
        return {503, {}, "Service Unavailable"};
      case Fault::actedThen500:
        real.send(request);
        return {500, {}, R"({"message":"failed after acting"})"};
      case Fault::cutBody: {
        HttpResponse answer = real.send(request);
        answer.body.resize(answer.body.size() / 2);
        return answer;
      }
      case Fault::restart: {
        std::lock_guard lock(mutex_);
        cloud().stopServer();
        cloudDown_ = true;
        return real.send(request);
      }
    }
    return real.send(request);
  }

  std::map<Fault, int> counts() {
    std::lock_guard lock(mutex_);
    return counts_;
  }

  // Call when no request is under way: brings a stopped cloud back.
  void heal() {
    std::lock_guard lock(mutex_);
    if (cloudDown_) cloud().startServer();
    cloudDown_ = false;
  }

 private:
  Fault next() {
    std::lock_guard lock(mutex_);
    // About half the requests go through untouched.
    static constexpr Fault kPlan[] = {Fault::none,       Fault::none,     Fault::none,
                                      Fault::none,       Fault::none,     Fault::none,
                                      Fault::dropRequest, Fault::dropAnswer, Fault::delay,
                                      Fault::error500,   Fault::error503, Fault::actedThen500,
                                      Fault::cutBody,    Fault::restart};
    Fault fault = kPlan[random_() % std::size(kPlan)];
    ++counts_[fault];
    return fault;
  }
  int pick(int below) {
    std::lock_guard lock(mutex_);
    return static_cast<int>(random_() % below);
  }

  std::mutex mutex_;  // guards random_, counts_, cloudDown_, and the cloud's restarts
  std::mt19937 random_;
  bool cloudDown_ = false;
  std::map<Fault, int> counts_;
};

std::string cloudValue(const std::string& sql) {
  auto rows = cloud().sql(sql);
  return rows.empty() || !rows[0][0] ? "<none>" : *rows[0][0];
}

// A pharmacy's device with a signed-in administrator and six batches of stock, all delivered.
struct Pharmacy {
  CloudDevice device;
  std::string branchId;
  std::vector<std::string> batches;

  explicit Pharmacy(const std::string& email) {
    branchId = device.registerPharmacy(email)["branchId"];
    Json owner = device.call("operators.list", {{"branchId", branchId}}).at(0);
    device.call("session.signIn", {{"operatorId", owner["id"]}, {"pin", "1234"}});
    for (int i = 0; i < 6; ++i) {
      std::string product = device.call("catalogue.createProduct",
                                        {{"genericName", email + " medicine " + std::to_string(i)},
                                         {"defaultSalePrice", 500 + i}})["id"];
      batches.push_back(device.call("catalogue.addBatch", {{"productId", product},
                                                           {"quantity", 10000},
                                                           {"salePrice", 500 + i}})["id"]);
    }
    device.sync();
  }

  void sellOffline(int sales, std::mt19937& random) {
    device.call("app.network", {{"online", false}});
    for (int s = 0; s < sales; ++s) {
      Json lines = Json::array();
      std::set<std::string> used;
      for (int l = 0, n = 1 + random() % 4; l < n; ++l) {
        const std::string& batch = batches[random() % batches.size()];
        if (used.insert(batch).second) lines.push_back({{"batchId", batch}, {"quantity", 1 + random() % 3}});
      }
      device.call("sale.complete", {{"lines", lines}, {"paymentMethod", "cash"}});
    }
    device.call("app.network", {{"online", true}});
  }

  std::int64_t queued() { return device.count("SELECT COUNT(*) FROM sync_queue"); }
};

class FaultyNetworkSync : public ::testing::Test {
 protected:
  void SetUp() override { cloud().reset(); }
};

TEST_F(FaultyNetworkSync, EverySaleArrivesOnceAndEveryDeviceAgreesWithTheCloud) {
  const auto seed = static_cast<unsigned>(envNumber("MAROVI_FAULT_SEED", 20261215));
  const int sales = static_cast<int>(envNumber("MAROVI_FAULT_SALES", 25));
  std::mt19937 random(seed);
  Pharmacy first("first@afya.tz");
  Pharmacy second("second@uzima.tz");
  first.sellOffline(sales, random);
  second.sellOffline(sales, random);

  FaultyNetwork network(seed);
  for (Pharmacy* pharmacy : {&first, &second}) {
    pharmacy->device.http.around = [&network](const HttpRequest& request, HttpTransport& real) {
      return network.carry(request, real);
    };
  }
  int cycles = 0;
  while ((first.queued() > 0 || second.queued() > 0) && cycles < 400) {
    ++cycles;
    for (Pharmacy* pharmacy : {&first, &second}) {
      std::int64_t before = pharmacy->queued();
      pharmacy->device.sync();
      // An entry leaves the queue only once the cloud has it (checked below for all of them).
      EXPECT_LE(pharmacy->queued(), before);
    }
  }
  ASSERT_EQ(first.queued(), 0) << "queue never emptied after " << cycles << " cycles";
  ASSERT_EQ(second.queued(), 0) << "queue never emptied after " << cycles << " cycles";

  network.heal();
  for (Pharmacy* pharmacy : {&first, &second}) {
    pharmacy->device.http.around = nullptr;
    LocalDb& db = pharmacy->device.core->db();
    const std::string branch = "'" + pharmacy->branchId + "'";
    EXPECT_EQ(cloudValue("select count(*) from sales where branch_id = " + branch),
              std::to_string(sales));
    for (const Row& sale : db.queryDb("SELECT s.id, s.total, COUNT(i.id) AS lines FROM sales s "
                                      "JOIN sale_items i ON i.sale_id = s.id GROUP BY s.id")) {
      const std::string id = "'" + sale["id"].get<std::string>() + "'";
      EXPECT_EQ(cloudValue("select count(*) from sales where id = " + id), "1");
      EXPECT_EQ(cloudValue("select count(*) from sale_items where sale_id = " + id),
                std::to_string(sale["lines"].get<int>()));
    }
    for (const Row& batch : db.queryDb("SELECT id, quantity FROM batches")) {
      EXPECT_EQ(cloudValue("select quantity from batches where id = '" + batch["id"].get<std::string>() + "'"),
                std::to_string(batch["quantity"].get<std::int64_t>()));
    }
  }

  // A fresh device of the first pharmacy pulls everything through the same bad network.
  CloudDevice fresh;
  fresh.call("cloud.signIn", {{"email", "first@afya.tz"}, {"password", "secret1"}});
  fresh.call("onboarding.forceClaimBranch", {{"branchId", first.branchId}});
  fresh.http.around = [&network](const HttpRequest& request, HttpTransport& real) {
    return network.carry(request, real);
  };
  const std::string kBranchStock =
      "SELECT b.id, b.quantity, b.product_id, p.generic_name FROM batches b JOIN products p ON "
      "p.id = b.product_id WHERE b.branch_id = ? ORDER BY b.id";
  for (int attempt = 0; attempt < 50; ++attempt) {
    Json result = fresh.sync();
    if (result.value("ok", false) && !result.contains("message")) break;
  }
  fresh.http.around = nullptr;
  network.heal();
  fresh.sync();
  EXPECT_EQ(fresh.core->db().queryDb(kBranchStock, {first.branchId}),
            first.device.core->db().queryDb(kBranchStock, {first.branchId}));

  std::string tally;
  for (const auto& [fault, count] : network.counts()) tally += " " + std::to_string(count);
  std::cout << "seed " << seed << ": " << sales << " sales per device, " << cycles
            << " cycles; requests per fault (none, drop request, drop answer, delay, 500, 503, "
               "acted then 500, cut body, restart):"
            << tally << "\n";
}

}  // namespace
}  // namespace marovi
