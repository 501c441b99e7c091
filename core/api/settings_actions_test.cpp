// The settings screen's actions as the page calls them: who may do what, the own PIN change and
// the export document.
#include <gtest/gtest.h>

#include <regex>

#include "core/testing/offline_core_test.h"

namespace marovi {
namespace {

class SettingsActionsTest : public testing::OfflineCoreTest {
 protected:
  // Calls a method that must be refused, records a test failure if it is not, and returns the
  // error message, or an empty string when there is none.
  std::string error(const std::string& method, const Json& params = Json::object()) {
    Json reply = call(method, params);
    EXPECT_TRUE(reply.contains("error")) << method << ": " << reply.dump();
    return reply.contains("error") ? reply["error"]["message"].get<std::string>() : "";
  }
};

// Every settings change and administrator action, refused to a plain operator and left undone.
TEST_F(SettingsActionsTest, AnOperatorIsRefusedEachSettingsAndAdministratorAction) {
  // The administrator sets the tax rate to 16 and creates the clerk, then the clerk signs in, so
  // every case runs as a plain operator.
  Json admin = signInNew("Amina", "1234", "admin");
  result("settings.set", {{"key", "tax_rate"}, {"value", 16}});
  Json clerk =
      result("operators.create", {{"branchId", linkedBranch()}, {"name", "Juma"}, {"pin", "5678"}});
  result("session.signIn", {{"operatorId", clerk["id"]}, {"pin", "5678"}});

  struct Case {
    const char* method;
    Json params;
    const char* message;
  };
  const Case cases[] = {
      {"settings.set", {{"key", "tax_rate"}, {"value", 0}}, kNoPermissionMessage},
      {"onboarding.unlink", Json::object(), kNoPermissionMessage},
      {"data.clearAll", Json::object(), kNoPermissionMessage},
      {"operators.create",
       {{"branchId", linkedBranch()}, {"name", "Neema"}, {"pin", "1111"}, {"role", "admin"}},
       kAdminOnlyMessage},
      {"operators.delete", {{"id", admin["id"]}}, kAdminOnlyMessage},
  };
  // Settings, unlink and clear-all are refused for lack of permission, while the staff changes are
  // refused as administrator-only.
  for (const auto& c : cases) EXPECT_EQ(error(c.method, c.params), c.message) << c.method;

  // The tax rate is still 16, the branch link is still set, both operators remain and the clerk is
  // still signed in, so none of the refused cases took effect.
  EXPECT_EQ(result("settings.get", {{"key", "tax_rate"}}), 16);
  EXPECT_TRUE(result("settings.get", {{"key", "branch_id"}}).is_string());
  EXPECT_EQ(result("operators.list", {{"branchId", linkedBranch()}}).size(), 2u);
  EXPECT_TRUE(result("session.get")["isAuthenticated"]);
}

TEST_F(SettingsActionsTest, OwnPinChangeChecksInOrderAndKeepsTheOldPinOnFailure) {
  Json clerk = signInNew("Juma", "5678", "operator");
  struct Case {
    const char* current;
    const char* next;
    const char* confirm;
    const char* message;
  };
  const Case failures[] = {
      {"0000", "123", "999", "PIN must be at least 4 digits"},  // length before the rest
      {"0000", "2468", "2469", "PINs do not match"},
      {"0000", "2468", "2468", "Current PIN is incorrect"},
  };
  // The checks run in order: PIN length, then whether the new and confirm PINs match, then the
  // current PIN. The first case fails all three but reports only the length; the second has a
  // valid length and reports the mismatch; the third fails only on the current PIN.
  for (const auto& c : failures) {
    EXPECT_EQ(error("operators.changeOwnPin",
                    {{"currentPin", c.current}, {"newPin", c.next}, {"confirmPin", c.confirm}}),
              c.message);
  }
  // After the three failures the old PIN 5678 still signs the clerk in, which also keeps the clerk
  // as the session's operator for the change below.
  EXPECT_FALSE(result("session.signIn", {{"operatorId", clerk["id"]}, {"pin", "5678"}}).is_null());

  result("operators.changeOwnPin",
         {{"currentPin", "5678"}, {"newPin", "2468"}, {"confirmPin", "2468"}});
  // After the change, only the new PIN signs in.
  EXPECT_TRUE(result("session.signIn", {{"operatorId", clerk["id"]}, {"pin", "5678"}}).is_null());
  EXPECT_FALSE(result("session.signIn", {{"operatorId", clerk["id"]}, {"pin", "2468"}}).is_null());
  // The new PIN is queued for the cloud like any operator change.
  EXPECT_EQ(
      core_->db().queryDb("SELECT COUNT(*) AS n FROM sync_queue WHERE table_name = 'operators' AND "
                          "operation = 'update'")[0]["n"],
      1);

  // Once the session is locked, the own PIN change needs a sign-in like the other staff methods.
  result("session.lock");
  EXPECT_EQ(error("operators.changeOwnPin",
                  {{"currentPin", "2468"}, {"newPin", "1357"}, {"confirmPin", "1357"}}),
            kSignInFirstMessage);
}

TEST_F(SettingsActionsTest, ExportHoldsTheFiveTablesWithoutPinHashOrCloudSession) {
  Json admin = signInNew("Amina", "1234", "admin");
  result("settings.set", {{"key", "pharmacy_name"}, {"value", "Afya"}});
  // Puts a cloud session holding token texts in the key-value store, so the export can be checked
  // to leave it out.
  core_->kv().set("marovi_supabase_session",
                  R"({"access_token":"secret-access","refresh_token":"secret-refresh"})");
  // Writes a product straight to the database with only an id and a name, leaving its other
  // columns null.
  core_->db().writeDb("INSERT INTO products (id, generic_name) VALUES ('p1', 'Paracetamol')");

  Json exported = result("data.export");
  EXPECT_TRUE(std::regex_match(exported["fileName"].get<std::string>(),
                               std::regex(R"(marovi-export-\d{4}-\d{2}-\d{2}\.json)")));
  EXPECT_EQ(exported["mimeType"], "application/json");
  std::string text = exported["text"];
  // The text is indented JSON, and the next checks confirm that no token and no PIN hash appear
  // anywhere in it.
  EXPECT_EQ(text.substr(0, 4), "{\n  ");  // two-space indentation
  EXPECT_EQ(text.find("secret-"), std::string::npos);
  EXPECT_EQ(text.find("pin_hash"), std::string::npos);

  Json document = Json::parse(text);
  std::vector<std::string> members;
  for (const auto& item : document.items()) members.push_back(item.key());
  // The members come out in sorted key order and are exactly these five tables.
  EXPECT_EQ(members,
            (std::vector<std::string>{"batches", "operators", "products", "sales", "settings"}));
  ASSERT_EQ(document["operators"].size(), 1u);
  EXPECT_EQ(document["operators"][0]["id"], admin["id"]);
  EXPECT_EQ(document["operators"][0]["name"], "Amina");
  ASSERT_EQ(document["products"].size(), 1u);
  EXPECT_EQ(document["products"][0]["generic_name"], "Paracetamol");
  EXPECT_TRUE(document["products"][0].contains("barcode"));  // every column, null ones too
  EXPECT_TRUE(document["sales"].empty());
  bool namedPharmacy = false;
  for (const auto& row : document["settings"]) {
    // Setting values are stored as JSON text, so the name Afya reads back as a quoted string.
    namedPharmacy |= row["key"] == "pharmacy_name" && row["value"] == "\"Afya\"";
  }
  EXPECT_TRUE(namedPharmacy) << document["settings"].dump();

  result("session.lock");
  // After a lock, the export is refused like any other signed-in method.
  EXPECT_EQ(error("data.export"), kSignInFirstMessage);
}

}  // namespace
}  // namespace marovi
