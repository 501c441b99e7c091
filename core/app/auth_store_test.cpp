/*
 * Tests AuthStore against a real KvStore in a temporary directory and a fake operator reader over
 * table_, which throws when readFails_ is set. published_ keeps every state handed to the
 * listener, and stored parses the persisted record. The cases cover the initial state, role
 * permissions, persistence without the PIN hash, and the restart before and after the check. They
 * also cover demotion, removal, a failed read and rejected stored records.
 */
#include "core/app/auth_store.h"

#include <gtest/gtest.h>

#include "core/base/error.h"
#include "core/testing/log_capture.h"
#include "core/testing/temp_dir.h"

namespace marovi {
namespace {

using nlohmann::json;

// The admin row carries a pin_hash, so the tests can check that the hash is dropped from state and
// storage.
const json kAdmin = {
    {"id", "op-1"},    {"branch_id", "b1"},         {"name", "Amina"},
    {"role", "admin"}, {"pin_hash", "secret-hash"}, {"created_at", "2025-01-01T00:00:00.000Z"}};

// A store over a fake operators table whose rows (and read failure) the test sets.
class AuthStoreTest : public ::testing::Test {
 protected:
  testing::TempDir dir_;
  KvStore kv_{dir_.path()};
  std::map<std::string, json> table_;
  bool readFails_ = false;
  std::vector<json> published_;

  std::unique_ptr<AuthStore> open() {
    // Each call builds a new store over the same kv_, which is how the tests simulate a restart.
    return std::make_unique<AuthStore>(
        kv_,
        [this](const std::string& id) -> std::optional<json> {
          // The thrown message is the text FailedReadSignsOutAndIsLogged expects after the log
          // prefix.
          if (readFails_) throw Error("initDb timeout");
          auto found = table_.find(id);
          if (found == table_.end()) return std::nullopt;
          return found->second;
        },
        [this](const json& state) { published_.push_back(state); });
  }

  // An absent record parses as JSON null.
  json stored() { return json::parse(kv_.get(kAuthStorageKey).value_or("null")); }
};

TEST_F(AuthStoreTest, StartsLoadingWithNobodyAndNoPermissions) {
  auto auth = open();
  json state = auth->state();
  EXPECT_TRUE(state["currentOperator"].is_null());
  EXPECT_FALSE(state["isAuthenticated"]);
  EXPECT_TRUE(state["isLoading"]);
  EXPECT_FALSE(state["isAdmin"]);
  // These are the permissions of no role, which the next test shows are false.
  EXPECT_EQ(state["permissions"], permissionsFor(std::nullopt));
}

TEST_F(AuthStoreTest, PermissionsFollowTheRole) {
  struct Case {
    std::optional<std::string> role;
    bool admin, staff;
  } cases[] = {{"admin", true, true},
               {"operator", false, true},
               {"cashier", false, true},
               {std::nullopt, false, false}};
  // In every case there are nine keys. Any role other than admin, including an unknown one such as
  // cashier, gets the staff permissions, and no role gets none.
  for (const auto& c : cases) {
    json p = permissionsFor(c.role);
    EXPECT_EQ(p.size(), 9u);
    EXPECT_EQ(p["canEditInventory"], c.admin) << c.role.value_or("none");
    EXPECT_EQ(p["canEditSettings"], c.admin);
    EXPECT_EQ(p["canViewReports"], c.admin);
    EXPECT_EQ(p["canViewMarket"], c.staff);
    EXPECT_EQ(p["canViewInventoryDetail"], c.staff);
  }
}

TEST_F(AuthStoreTest, SetOperatorPersistsWithoutThePinHashAndPublishes) {
  auto auth = open();
  auth->setOperator(kAdmin);
  json state = auth->state();
  EXPECT_TRUE(state["isAuthenticated"]);
  EXPECT_TRUE(state["isAdmin"]);
  EXPECT_FALSE(state["isLoading"]);
  EXPECT_EQ(state["permissions"], permissionsFor("admin"));
  EXPECT_FALSE(state["currentOperator"].contains("pin_hash"));

  json record = stored();
  EXPECT_EQ(record["version"], 0);
  EXPECT_EQ(record["state"]["currentOperator"]["id"], "op-1");
  EXPECT_FALSE(record["state"]["currentOperator"].contains("pin_hash"));
  EXPECT_TRUE(record["state"]["isAuthenticated"]);
  EXPECT_TRUE(record["state"]["isAdmin"]);
  // isLoading is not persisted, which is why a restarted store begins loading.
  EXPECT_FALSE(record["state"].contains("isLoading"));
  ASSERT_FALSE(published_.empty());
  EXPECT_EQ(published_.back(), state);

  auth->logout();
  EXPECT_FALSE(auth->state()["isAuthenticated"]);
  EXPECT_TRUE(stored()["state"]["currentOperator"].is_null());
}

TEST_F(AuthStoreTest, RestartKeepsTheOperatorButNotPermissionsUntilTheCheck) {
  table_["op-1"] = kAdmin;
  // The first store is a temporary that signs in, persists and is destroyed before the restart.
  open()->setOperator(kAdmin);
  auto restarted = open();
  json before = restarted->state();
  EXPECT_TRUE(before["isAuthenticated"]);
  EXPECT_TRUE(before["isLoading"]);
  // Restored but unchecked: authenticated and loading, yet with no permissions.
  EXPECT_EQ(before["permissions"], permissionsFor(std::nullopt));

  json after = restarted->checkSession();
  EXPECT_EQ(after["currentOperator"]["name"], "Amina");
  EXPECT_FALSE(after["isLoading"]);
  EXPECT_EQ(after["permissions"], permissionsFor("admin"));
}

TEST_F(AuthStoreTest, CheckAppliesTheTableAsItIsNow) {
  auto auth = open();
  auth->setOperator(kAdmin);

  json demoted = kAdmin;
  demoted["role"] = "operator";
  demoted["name"] = "Amina K";
  // Changing the fake row between checks shows that checkSession applies the role and name as they
  // are now.
  table_["op-1"] = demoted;
  json state = auth->checkSession();
  EXPECT_TRUE(state["isAuthenticated"]);
  EXPECT_FALSE(state["isAdmin"]);
  EXPECT_EQ(state["currentOperator"]["name"], "Amina K");
  EXPECT_EQ(state["permissions"], permissionsFor("operator"));

  table_.clear();  // removed meanwhile
  state = auth->checkSession();
  EXPECT_FALSE(state["isAuthenticated"]);
  // Removal also clears the persisted operator, so a later restart restores nobody.
  EXPECT_TRUE(stored()["state"]["currentOperator"].is_null());
}

TEST_F(AuthStoreTest, FailedReadSignsOutAndIsLogged) {
  table_["op-1"] = kAdmin;
  auto auth = open();
  auth->setOperator(kAdmin);
  readFails_ = true;
  testing::LogCapture log;
  json state = auth->checkSession();
  EXPECT_FALSE(state["isAuthenticated"]);
  EXPECT_FALSE(state["isLoading"]);
  // Exactly one log line, with the reader's message after the prefix.
  EXPECT_EQ(log.count("Session check failed: initDb timeout"), 1u);
}

TEST_F(AuthStoreTest, UnreadableOrForeignRecordLeavesNobodySignedIn) {
  table_["op-1"] = kAdmin;
  const std::string operatorState = R"({"currentOperator":{"id":"op-1","name":"Amina",
      "role":"admin"},"isAuthenticated":true,"isAdmin":true})";
  for (const std::string& record :
       {std::string("{not json"), R"({"state":)" + operatorState + R"(,"version":1})",
        std::string(R"({"state":"x","version":0})")}) {
    kv_.set(kAuthStorageKey, record);
    auto auth = open();
    EXPECT_FALSE(auth->state()["isAuthenticated"]) << record;
    json state = auth->checkSession();
    // With nothing held, checkSession signs nobody in without calling the reader, and loading
    // still ends.
    EXPECT_FALSE(state["isAuthenticated"]) << record;
    EXPECT_FALSE(state["isLoading"]);
  }
}

TEST_F(AuthStoreTest, StoredOperatorWithoutIdIsSignedOut) {
  kv_.set(kAuthStorageKey,
          R"({"state":{"currentOperator":{"name":"Amina","role":"admin"}},"version":0})");
  auto auth = open();
  // A held operator without a text id is signed out rather than looked up.
  EXPECT_FALSE(auth->checkSession()["isAuthenticated"]);
}

}  // namespace
}  // namespace marovi
