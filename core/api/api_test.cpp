/*
 * Tests the dispatcher in two ways. The first is alone, through reply shapes and access per level.
 * The second is through a full Core over a temporary directory, covering settings, locale, the
 * event long poll, clearing all data and page signals. Methods whose access is not None need a
 * signed-in operator, so those tests first install one through the auth store.
 */
#include "core/api/api.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/api/core.h"
#include "core/base/error.h"
#include "core/data/kv_store.h"
#include "core/testing/temp_dir.h"

namespace marovi {
namespace {

using testing::TempDir;

TEST(Api, RepliesWithTheResultOrTheOperationsOwnMessage) {
  Api api;
  api.add("echo.value", Access::none(), [](const Args& a) -> Json { return a.value("value"); });
  api.add("cloud.fail", Access::none(), [](const Args&) -> Json {
    throw Error("Not linked to Supabase — please sign in again.", 401);
  });
  api.add("plain.fail", Access::none(), [](const Args&) -> Json { throw std::runtime_error("boom"); });

  struct Case {
    std::string body;
    Json expected;
  };
  // Each body is paired with the exact reply. The cases cover a result, an Error with a status, a
  // plain exception, an unknown method and text that is not JSON.
  const Case cases[] = {
      {R"({"method":"echo.value","params":{"value":[1,"a"]}})", {{"result", {1, "a"}}}},
      {R"({"method":"cloud.fail"})",
       {{"error", {{"message", "Not linked to Supabase — please sign in again."}, {"status", 401}}}}},
      {R"({"method":"plain.fail","params":{}})", {{"error", {{"message", "boom"}}}}},
      {R"({"method":"no.such"})", {{"error", {{"message", "Unknown method: no.such"}}}}},
      {"not json", {{"error", {{"message",
                                "Malformed request: expected {\"method\": text, \"params\": object}"}}}}},
  };
  for (const auto& c : cases) EXPECT_EQ(api.callRequest(c.body), c.expected) << c.body;
  // A second registration of an existing name throws instead of replacing the first handler.
  EXPECT_THROW(api.add("echo.value", Access::none(), [](const Args&) -> Json { return nullptr; }),
               Error);
}

class CoreApiTest : public ::testing::Test {
 protected:
  TempDir dir_;
  // dir_ is declared before core_, so the directory exists before Core opens its stores in it.
  Core core_{dir_.path()};
  Json call(const std::string& method, const Json& params = Json::object()) {
    return core_.api().call(method, params);
  }
  // Sets an operator with the admin role directly on the auth store, without going through any
  // sign-in method.
  void signInAdministrator() {
    core_.auth().setOperator(Json{{"id", "o1"}, {"name", "Asha"}, {"role", "admin"}});
  }
};

// Every method that needs someone signed in refuses, before its handler runs, when nobody is:
// the table is the registry itself, so a method added later is covered too.
TEST_F(CoreApiTest, MethodsThatNeedAnOperatorRefuseWithoutOne) {
  int guarded = 0;
  for (const auto& [method, access] : core_.api().methods()) {
    if (access.level() == Access::Level::None) continue;
    ++guarded;
    // Every guarded method gets the same parameters. Because the refusal comes before the handler,
    // what each handler would need never matters.
    Json reply = call(method, {{"key", "centre_name"}, {"value", "x"}, {"id", "o1"}});
    EXPECT_EQ(reply["error"]["message"], kSignInFirstMessage) << method << ": " << reply.dump();
  }
  // Guards against a vacuous pass if no method were registered with an access level.
  EXPECT_GT(guarded, 0);
  // settings.get needs no session, and on a fresh store an unset key reads as null.
  EXPECT_TRUE(call("settings.get", {{"key", "centre_name"}})["result"].is_null());
}

TEST(ApiAccess, EachLevelAdmitsExactlyItsSessions) {
  TempDir dir;
  KvStore kv(dir.path());
  // The lookup callback answers nullopt for every id.
  AuthStore session(kv, [](const std::string&) { return std::nullopt; });
  const Json clerk = {{"id", "c1"}, {"name", "Juma"}, {"role", "operator"}};
  const Json admin = {{"id", "a1"}, {"name", "Asha"}, {"role", "admin"}};

  struct Case {
    const char* what;
    Access access;
    // The expected refusal for each of three sessions: nobody signed in, a clerk, and an admin.
    std::optional<std::string> nobody, asClerk, asAdmin;
  };
  const Case cases[] = {
      {"none", Access::none(), std::nullopt, std::nullopt, std::nullopt},
      {"signed in", Access::signedIn(), kSignInFirstMessage, std::nullopt, std::nullopt},
      {"admin", Access::admin(), kSignInFirstMessage, kAdminOnlyMessage, std::nullopt},
      {"settings", Access::to(Permission::canEditSettings), kSignInFirstMessage,
       kNoPermissionMessage, std::nullopt},
      {"alerts", Access::to(Permission::canViewAlerts), kSignInFirstMessage, std::nullopt,
       std::nullopt},
  };
  for (const auto& c : cases) {
    session.logout();
    EXPECT_EQ(c.access.refusal(&session), c.nobody) << c.what;
    // A null session must be refused exactly like a signed-out one.
    EXPECT_EQ(c.access.refusal(nullptr), c.nobody) << c.what;
    session.setOperator(clerk);
    EXPECT_EQ(c.access.refusal(&session), c.asClerk) << c.what;
    session.setOperator(admin);
    EXPECT_EQ(c.access.refusal(&session), c.asAdmin) << c.what;
  }
}

// A stored session from before a restart grants nothing until it has been checked against the
// table, so an operator removed meanwhile cannot act on it.
TEST(ApiAccess, AnUncheckedStoredSessionGrantsNothing) {
  TempDir dir;
  {
    KvStore kv(dir.path());
    AuthStore session(kv, [](const std::string&) { return std::nullopt; });
    session.setOperator(Json{{"id", "a1"}, {"name", "Asha"}, {"role", "admin"}});
  }
  KvStore kv(dir.path());
  AuthStore restarted(kv, [](const std::string&) { return std::nullopt; });
  // The restored state still reports authenticated, yet admin access below is refused until the
  // session has been checked.
  EXPECT_TRUE(restarted.state()["isAuthenticated"]);
  EXPECT_EQ(Access::admin().refusal(&restarted), kSignInFirstMessage);
  // checkSession runs with a callback that finds nothing, so the refusal is expected to stay.
  restarted.checkSession();  // the row is gone
  EXPECT_EQ(Access::admin().refusal(&restarted), kSignInFirstMessage);
}

TEST_F(CoreApiTest, SettingsRoundTripThroughTheApi) {
  signInAdministrator();
  EXPECT_EQ(call("settings.set", {{"key", "pharmacy_name"}, {"value", "Afya"}}),
            Json({{"result", nullptr}}));
  EXPECT_EQ(call("settings.get", {{"key", "pharmacy_name"}})["result"], "Afya");
  EXPECT_TRUE(call("settings.get", {{"key", "absent"}})["result"].is_null());
  auto many = call("settings.getMany", {{"keys", {"pharmacy_name", "absent"}}})["result"];
  EXPECT_EQ(many, Json({{"pharmacy_name", "Afya"}}));
  EXPECT_EQ(call("settings.get", Json::object())["error"]["message"],
            "Missing text parameter: key");
  EXPECT_EQ(call("settings.get", {{"key", 7}})["error"]["message"], "Parameter must be text: key");
}

TEST_F(CoreApiTest, LocaleIsKeptAsItsRecordAndAnnouncedAsAnEvent) {
  // With nothing stored, the locale reads as "en".
  EXPECT_EQ(call("locale.get")["result"], "en");
  call("locale.set", {{"locale", "sw"}});
  EXPECT_EQ(call("locale.get")["result"], "sw");
  // The locale is stored under its own key as a record holding the state and a version of 0.
  EXPECT_EQ(Json::parse(*core_.kv().get("marovi-locale")),
            Json({{"state", {{"locale", "sw"}}}, {"version", 0}}));
  EXPECT_EQ(call("locale.set", {{"locale", "fr"}})["error"]["message"], "Unknown language: fr");

  // A timeout of 0 returns at once with the events already queued, here the one from locale.set.
  auto polled = call("events.next", {{"after", 0}, {"timeoutMs", 0}})["result"];
  ASSERT_EQ(polled["events"].size(), 1u);
  EXPECT_EQ(polled["events"][0]["type"], "locale");
  EXPECT_EQ(polled["events"][0]["payload"]["locale"], "sw");
}

TEST_F(CoreApiTest, LongPollWakesWhenAnEventArrives) {
  Json polled;
  std::thread poller([&] { polled = call("events.next", {{"after", 0}, {"timeoutMs", 10000}}); });
  // The pause lets the poller block inside events.next before the publish, so the test checks the
  // wake-up and not an already queued event.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  core_.events().publish("syncStatus", {{"state", "syncing"}});
  poller.join();
  ASSERT_EQ(polled["result"]["events"].size(), 1u);
  EXPECT_EQ(polled["result"]["events"][0]["type"], "syncStatus");
  // "last" is 1 because the published event is the first one on a fresh Core.
  EXPECT_EQ(polled["result"]["last"], 1);
}

TEST_F(CoreApiTest, ClearAllEmptiesDatabaseAndKeyValueStore) {
  signInAdministrator();
  call("settings.set", {{"key", "centre_name"}, {"value", "Mwanza"}});
  call("locale.set", {{"locale", "sw"}});
  // A stored cloud session and the linked mark are set up so the test can check that clearAll
  // removes both.
  core_.kv().set("marovi_supabase_session", "{\"access_token\":\"x\"}");
  core_.cloud().markLinked();
  EXPECT_EQ(call("data.clearAll"), Json({{"result", nullptr}}));
  EXPECT_FALSE(core_.cloud().linked());
  EXPECT_EQ(core_.auth().state()["isAuthenticated"], false);
  EXPECT_TRUE(call("settings.get", {{"key", "centre_name"}})["result"].is_null());
  EXPECT_EQ(call("locale.get")["result"], "en");
  EXPECT_EQ(core_.kv().get("marovi_supabase_session"), std::nullopt);
  // After clearing, branch_id still reads as text, while the other settings read as null.
  EXPECT_TRUE(call("settings.get", {{"key", "branch_id"}})["result"].is_string());
}

TEST_F(CoreApiTest, NetworkReturningTriggersListenersOnce) {
  std::vector<std::string> fired;
  core_.signals().onTrigger([&](const std::string& what) { fired.push_back(what); });
  call("app.network", {{"online", false}});
  EXPECT_FALSE(core_.signals().isOnline());
  call("app.network", {{"online", true}});
  call("app.network", {{"online", true}});
  call("app.visibility", {{"visible", false}});
  call("app.visibility", {{"visible", true}});
  call("app.focus");
  // The second online report and the report of going hidden fire nothing: only changes to online
  // or visible, plus each focus, reach listeners.
  EXPECT_EQ(fired, (std::vector<std::string>{"online", "visible", "focus"}));
}

}  // namespace
}  // namespace marovi
