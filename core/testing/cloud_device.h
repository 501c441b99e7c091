// CloudDevice — one device for tests against the local cloud: a fresh data folder and a Core
// pointed at the shared LocalCloud, driven through the Api as the screens drive it. Its transport
// is the real one with hooks, so a test can act between answers or stand in for the network.
// Used from the test's thread (the Core runs its own threads).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "cloud/localcloud/testing/local_cloud.h"
#include "core/api/core.h"
#include "core/base/error.h"
#include "core/base/http_transport.h"
#include "core/testing/temp_dir.h"

namespace marovi::testing {

class HookedTransport final : public HttpTransport {
 public:
  // When set, carries each exchange instead of the plain transport: it may answer by itself or
  // pass the request on through `real`.
  std::function<HttpResponse(const HttpRequest&, HttpTransport& real)> around;
  // Runs after each answer (to change the cloud between requests).
  std::function<void(const HttpRequest&)> afterAnswer;

  HttpResponse send(const HttpRequest& request) override {
    HttpResponse response = around ? around(request, real_) : real_.send(request);
    if (afterAnswer) afterAnswer(request);
    return response;
  }

 private:
  CurlTransport real_{{2000, 10000}};
};

struct CloudDevice {
  explicit CloudDevice(Clock* clock = nullptr) {
    auto& cloud = localcloud::testing::LocalCloud::shared();
    core = std::make_unique<Core>(
        dir.path(), CoreOptions{&http, clock, CloudConfig{cloud.url(), cloud.anonKey()}});
    core->db().initDb();
  }
  ~CloudDevice() { core->shutdown(); }

  Json call(const std::string& method, const Json& params = Json::object()) {
    Json reply = core->api().call(method, params);
    if (reply.contains("error")) throw Error(reply["error"]["message"].get<std::string>());
    return reply["result"];
  }
  // A cycle, waiting out one that another caller (sign-up's background cycle) has running.
  Json sync() {
    for (int attempt = 0; attempt < 500; ++attempt) {
      Json result = call("sync.run");
      if (result.value("message", "") != "already syncing") return result;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    throw Error("a sync cycle never ended");
  }
  Json registerPharmacy(const std::string& email, const std::string& fullName = "Asha Mushi") {
    return call("onboarding.register", {{"pharmacyName", "  Afya Pharmacy "},
                                        {"fullName", fullName},
                                        {"email", email},
                                        {"password", "secret1"},
                                        {"phone", ""},
                                        {"pin", "1234"}});
  }
  std::string setting(const std::string& key) { return core->settings().getText(key).value_or(""); }
  std::int64_t count(const std::string& sql) {
    return core->db().queryDb(sql).front().begin()->get<std::int64_t>();
  }

  TempDir dir;
  HookedTransport http;
  std::unique_ptr<Core> core;
};

}  // namespace marovi::testing
