/*
 * Drives the staff methods through a full offline core and its Api, checking which operator
 * changes pass for a first operator, a signed-in administrator and a plain operator. Each test
 * calls methods by name: it creates an administrator without signing in, then signs someone in,
 * tries changes and checks the replies, the stored rows and the session. A refused call shows up
 * as a reply with an "error" member and no "result". The tests also check that refusals write
 * nothing and leave the session signed in.
 */
#include <gtest/gtest.h>

#include "core/testing/offline_core_test.h"

namespace marovi {
namespace {

class StaffMethodsTest : public testing::OfflineCoreTest {};

// Create, list and sign-in are the three paths that return an operator, and each is checked so
// that no reply carries the stored PIN hash; leaving out the role at creation gives the role
// "operator".
TEST_F(StaffMethodsTest, OperatorsNeverCarryThePinHash) {
  Json created =
      result("operators.create", {{"branchId", linkedBranch()}, {"name", "Amina"}, {"pin", "1234"}});
  EXPECT_FALSE(created.contains("pin_hash"));
  EXPECT_EQ(created["role"], "operator");
  Json listed = result("operators.list", {{"branchId", linkedBranch()}});
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_FALSE(listed[0].contains("pin_hash"));

  // Signing in with the PIN given at creation shows the same record under currentOperator, again
  // without the hash.
  Json signedIn = result("session.signIn", {{"operatorId", created["id"]}, {"pin", "1234"}});
  EXPECT_FALSE(signedIn["currentOperator"].contains("pin_hash"));
}

TEST_F(StaffMethodsTest, SignInLockAndRestart) {
  Json admin = result("operators.create",
                      {{"branchId", linkedBranch()}, {"name", "Amina"}, {"pin", "1234"}, {"role", "admin"}});
  // A wrong PIN makes session.signIn return null rather than an error, and since nobody was signed
  // in before, the session stays unauthenticated.
  EXPECT_TRUE(result("session.signIn", {{"operatorId", admin["id"]}, {"pin", "0000"}}).is_null());
  EXPECT_FALSE(result("session.get")["isAuthenticated"]);

  Json state = result("session.signIn", {{"operatorId", admin["id"]}, {"pin", "1234"}});
  EXPECT_TRUE(state["isAdmin"]);
  // The events read from the core must end with a session event whose payload shows the successful
  // sign-in.
  Json events = core_->events().next(0, 0)["events"];
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back()["type"], "session");
  EXPECT_TRUE(events.back()["payload"]["isAuthenticated"]);

  // Dropping and reopening the core acts as a restart: session.get then reports isLoading until
  // session.check restores the stored operator.
  core_.reset();
  core_ = openCore();
  EXPECT_TRUE(result("session.get")["isLoading"]);
  state = result("session.check");
  EXPECT_EQ(state["currentOperator"]["id"], admin["id"]);
  EXPECT_FALSE(state["isLoading"]);

  // A null name leaves the name as it was, while the change of role to operator is seen by the
  // next session.check, which drops isAdmin.
  result("operators.update", {{"id", admin["id"]}, {"role", "operator"}, {"name", nullptr}});
  state = result("session.check");
  EXPECT_FALSE(state["isAdmin"]);
  EXPECT_EQ(state["currentOperator"]["name"], "Amina");

  // After session.lock the deletion is refused with the sign-in-first message, and the list still
  // holds the one operator.
  EXPECT_FALSE(result("session.lock")["isAuthenticated"]);
  EXPECT_EQ(core_->api().call("operators.delete", {{"id", admin["id"]}})["error"]["message"],
            kSignInFirstMessage);
  EXPECT_EQ(result("operators.list", {{"branchId", linkedBranch()}}).size(), 1u);
}

// Who may change the staff list: table of (signed in as, method, params) and whether it passes.
TEST_F(StaffMethodsTest, OnlyAnAdministratorChangesOtherOperators) {
  // The administrator is created before any sign-in, then signs in to create the clerk and a third
  // operator whose role is left out.
  Json admin = result("operators.create",
                      {{"branchId", linkedBranch()}, {"name", "Amina"}, {"pin", "1234"}, {"role", "admin"}});
  result("session.signIn", {{"operatorId", admin["id"]}, {"pin", "1234"}});
  Json clerk = result("operators.create",
                      {{"branchId", linkedBranch()}, {"name", "Juma"}, {"pin", "5678"}, {"role", "operator"}});
  Json other = result("operators.create", {{"branchId", linkedBranch()}, {"name", "Neema"}, {"pin", "1111"}});
  // Signing in as the clerk switches the session with no lock in between, so every case below runs
  // as a plain operator.
  result("session.signIn", {{"operatorId", clerk["id"]}, {"pin", "5678"}});

  struct Case {
    const char* what;
    std::string method;
    Json params;
    bool allowed;
  };
  const Case cases[] = {
      {"own PIN", "operators.update", {{"id", clerk["id"]}, {"pin", "2468"}}, true},
      {"own role", "operators.update", {{"id", clerk["id"]}, {"role", "admin"}}, false},
      {"another's PIN", "operators.update", {{"id", other["id"]}, {"pin", "0000"}}, false},
      {"a new operator", "operators.create", {{"branchId", linkedBranch()}, {"name", "X"}, {"pin", "9"}}, false},
      {"a deletion", "operators.delete", {{"id", other["id"]}}, false},
  };
  for (const auto& c : cases) {
    Json reply = core_->api().call(c.method, c.params);
    // Only the own PIN change should pass; a reply passes when it holds "result", and on a
    // mismatch the reply is printed.
    EXPECT_EQ(reply.contains("result"), c.allowed) << c.what << ": " << reply.dump();
  }
  // Three operators remain, so the refused create and delete wrote nothing; the clerk then signs
  // in with the new PIN and is still not an administrator, so the own role change did not take.
  EXPECT_EQ(result("operators.list", {{"branchId", linkedBranch()}}).size(), 3u);
  EXPECT_EQ(result("session.signIn", {{"operatorId", clerk["id"]}, {"pin", "2468"}})["isAdmin"],
            false);
}

// Every staff and data change a signed-in operator who is not an administrator might try: each
// is refused and nothing is written, locally or to the outbound queue.
TEST_F(StaffMethodsTest, AnOperatorIsRefusedEveryAdministratorChange) {
  Json admin = result("operators.create",
                      {{"branchId", linkedBranch()}, {"name", "Amina"}, {"pin", "1234"}, {"role", "admin"}});
  result("session.signIn", {{"operatorId", admin["id"]}, {"pin", "1234"}});
  Json clerk = result("operators.create", {{"branchId", linkedBranch()}, {"name", "Juma"}, {"pin", "5678"}});
  result("session.lock");
  result("session.signIn", {{"operatorId", clerk["id"]}, {"pin", "5678"}});

  // Reads the operators, the settings and the outbound queue ids, each in a fixed order, so two
  // snapshots are equal only when nothing was written.
  auto snapshot = [&] {
    LocalDb& db = core_->db();
    return Json{db.queryDb("SELECT * FROM operators ORDER BY id"),
                db.queryDb("SELECT * FROM app_settings ORDER BY key"),
                db.queryDb("SELECT id FROM sync_queue ORDER BY id")};
  };
  const Json before = snapshot();

  struct Case {
    const char* what;
    std::string method;
    Json params;
  };
  const Case cases[] = {
      {"an administrator in an invented branch", "operators.create",
       {{"branchId", "invented"}, {"name", "Me"}, {"pin", "1111"}, {"role", "admin"}}},
      {"an operator of the branch", "operators.create",
       {{"branchId", linkedBranch()}, {"name", "X"}, {"pin", "1111"}}},
      {"own promotion", "operators.update", {{"id", clerk["id"]}, {"role", "admin"}}},
      {"the manager's PIN", "operators.update", {{"id", admin["id"]}, {"pin", "0000"}}},
      {"the manager's deletion", "operators.delete", {{"id", admin["id"]}}},
      {"a store setting", "settings.set", {{"key", "branch_id"}, {"value", "invented"}}},
      {"clearing all data", "data.clearAll", Json::object()},
      {"unlinking the device", "onboarding.unlink", Json::object()},
  };
  for (const auto& c : cases) {
    Json reply = core_->api().call(c.method, c.params);
    EXPECT_TRUE(reply.contains("error")) << c.what << ": " << reply.dump();
  }
  // Equal snapshots show that none of the eight refused cases wrote a row, and the refusals did
  // not sign the clerk out.
  EXPECT_EQ(snapshot(), before);
  EXPECT_TRUE(result("session.get")["isAuthenticated"]);
}

// Before anybody can sign in, the linked branch may get its first operator, and only that.
TEST_F(StaffMethodsTest, OnlyTheLinkedBranchGetsAFirstOperatorWithoutSignIn) {
  // With no operator yet and nobody signed in, creating one in a branch other than the linked one
  // is refused.
  EXPECT_TRUE(core_->api()
                  .call("operators.create",
                        {{"branchId", "invented"}, {"name", "Me"}, {"pin", "1111"}, {"role", "admin"}})
                  .contains("error"));
  result("operators.create",
         {{"branchId", linkedBranch()}, {"name", "Amina"}, {"pin", "1234"}, {"role", "admin"}});
  // Once the linked branch has an operator, a second creation without sign-in is refused, even in
  // the same branch.
  EXPECT_TRUE(core_->api()
                  .call("operators.create",
                        {{"branchId", linkedBranch()}, {"name", "Again"}, {"pin", "1111"}, {"role", "admin"}})
                  .contains("error"));
  EXPECT_EQ(result("operators.list", {{"branchId", linkedBranch()}}).size(), 1u);
  EXPECT_TRUE(result("operators.list", {{"branchId", "invented"}}).empty());
}

}  // namespace
}  // namespace marovi
