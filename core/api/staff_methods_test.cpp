/*
 * Exercises the staff and session methods through a Core opened on a temporary directory, with an
 * offline fake HTTP client and an empty cloud configuration. result calls a method and expects a
 * result reply. The tests check that no reply carries the PIN hash. They also check that after a
 * restart the stored operator comes back loading until session.check confirms it.
 */
#include "core/api/staff_methods.h"

#include <gtest/gtest.h>

#include "core/api/core.h"
#include "core/testing/fake_http.h"
#include "core/testing/temp_dir.h"

namespace marovi {
namespace {

class StaffMethodsTest : public ::testing::Test {
 protected:
  testing::TempDir dir_;
  testing::FakeHttp http_;
  // Declared after dir_ and http_ because members are built in declaration order and openCore uses
  // both.
  std::unique_ptr<Core> core_ = openCore();

  std::unique_ptr<Core> openCore() {
    http_.offline();
    return std::make_unique<Core>(dir_.path(),
                                  CoreOptions{.http = &http_, .cloud = CloudConfig{"", ""}});
  }
  Json result(const std::string& method, const Json& params = Json::object()) {
    Json reply = core_->api().call(method, params);
    // Streaming the method name and the dumped reply shows which call returned an error when an
    // expectation fails.
    EXPECT_TRUE(reply.contains("result")) << method << ": " << reply.dump();
    return reply.value("result", Json());
  }
};

TEST_F(StaffMethodsTest, OperatorsNeverCarryThePinHash) {
  Json created =
      result("operators.create", {{"branchId", "b1"}, {"name", "Amina"}, {"pin", "1234"}});
  EXPECT_FALSE(created.contains("pin_hash"));
  EXPECT_EQ(created["role"], "operator");
  Json listed = result("operators.list", {{"branchId", "b1"}});
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_FALSE(listed[0].contains("pin_hash"));

  Json signedIn = result("session.signIn", {{"operatorId", created["id"]}, {"pin", "1234"}});
  EXPECT_FALSE(signedIn["currentOperator"].contains("pin_hash"));
}

TEST_F(StaffMethodsTest, SignInLockAndRestart) {
  Json admin = result("operators.create",
                      {{"branchId", "b1"}, {"name", "Amina"}, {"pin", "1234"}, {"role", "admin"}});
  // A wrong PIN replies null and leaves the session unauthenticated.
  EXPECT_TRUE(result("session.signIn", {{"operatorId", admin["id"]}, {"pin", "0000"}}).is_null());
  EXPECT_FALSE(result("session.get")["isAuthenticated"]);

  Json state = result("session.signIn", {{"operatorId", admin["id"]}, {"pin", "1234"}});
  EXPECT_TRUE(state["isAdmin"]);
  Json events = core_->events().next(0, 0)["events"];
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back()["type"], "session");
  EXPECT_TRUE(events.back()["payload"]["isAuthenticated"]);

  // reset destroys the old Core before a new one opens the same directory, so the stored session
  // is read back as it would be at a restart.
  core_.reset();
  core_ = openCore();
  EXPECT_TRUE(result("session.get")["isLoading"]);
  state = result("session.check");
  EXPECT_EQ(state["currentOperator"]["id"], admin["id"]);
  EXPECT_FALSE(state["isLoading"]);

  // The null name leaves the name as it was, while the role change takes effect at the next check.
  result("operators.update", {{"id", admin["id"]}, {"role", "operator"}, {"name", nullptr}});
  state = result("session.check");
  EXPECT_FALSE(state["isAdmin"]);
  EXPECT_EQ(state["currentOperator"]["name"], "Amina");

  EXPECT_FALSE(result("session.lock")["isAuthenticated"]);
  result("operators.delete", {{"id", admin["id"]}});
  EXPECT_TRUE(result("operators.list", {{"branchId", "b1"}}).empty());
}

}  // namespace
}  // namespace marovi
