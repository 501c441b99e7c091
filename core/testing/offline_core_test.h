// OfflineCoreTest — a test fixture holding a whole Core on a fresh temporary data folder with no
// network, for tests of the Api as the page calls it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/api/core.h"
#include "core/testing/fake_http.h"
#include "core/testing/temp_dir.h"

namespace marovi::testing {

class OfflineCoreTest : public ::testing::Test {
 protected:
  TempDir dir_;
  FakeHttp http_;
  std::unique_ptr<Core> core_ = openCore();

  // A Core on the same data folder, as after a restart.
  std::unique_ptr<Core> openCore() {
    http_.offline();
    return std::make_unique<Core>(dir_.path(),
                                  CoreOptions{.http = &http_, .cloud = CloudConfig{"", ""}});
  }
  // The branch this device is linked to; its first operator needs nobody signed in.
  std::string linkedBranch() { return *core_->settings().getText("branch_id"); }

  Json call(const std::string& method, const Json& params = Json::object()) {
    return core_->api().call(method, params);
  }
  // The result of a call that must succeed.
  Json result(const std::string& method, const Json& params = Json::object()) {
    Json reply = call(method, params);
    EXPECT_TRUE(reply.contains("result")) << method << ": " << reply.dump();
    return reply.value("result", Json());
  }
  // Creates an operator of the linked branch and signs it in; after the first one, creating
  // needs an administrator signed in.
  Json signInNew(const std::string& name, const std::string& pin, const std::string& role) {
    Json created = result("operators.create",
                          {{"branchId", linkedBranch()}, {"name", name}, {"pin", pin}, {"role", role}});
    result("session.signIn", {{"operatorId", created["id"]}, {"pin", pin}});
    return created;
  }
};

}  // namespace marovi::testing
