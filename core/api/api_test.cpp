#include "core/api/api.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/api/core.h"
#include "core/base/error.h"
#include "core/testing/temp_dir.h"

namespace marovi {
namespace {

using testing::TempDir;

TEST(Api, RepliesWithTheResultOrTheOperationsOwnMessage) {
  Api api;
  api.add("echo.value", [](const Json& p) -> Json { return p["value"]; });
  api.add("cloud.fail", [](const Json&) -> Json {
    throw Error("Not linked to Supabase — please sign in again.", 401);
  });
  api.add("plain.fail", [](const Json&) -> Json { throw std::runtime_error("boom"); });

  struct Case {
    std::string body;
    Json expected;
  };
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
  EXPECT_THROW(api.add("echo.value", [](const Json&) -> Json { return nullptr; }), Error);
}

class CoreApiTest : public ::testing::Test {
 protected:
  TempDir dir_;
  Core core_{dir_.path()};
  Json call(const std::string& method, const Json& params = Json::object()) {
    return core_.api().call(method, params);
  }
};

TEST_F(CoreApiTest, SettingsRoundTripThroughTheApi) {
  EXPECT_EQ(call("settings.set", {{"key", "pharmacy_name"}, {"value", "Afya"}}),
            Json({{"result", nullptr}}));
  EXPECT_EQ(call("settings.get", {{"key", "pharmacy_name"}})["result"], "Afya");
  EXPECT_TRUE(call("settings.get", {{"key", "absent"}})["result"].is_null());
  auto many = call("settings.getMany", {{"keys", {"pharmacy_name", "absent"}}})["result"];
  EXPECT_EQ(many, Json({{"pharmacy_name", "Afya"}}));
  EXPECT_EQ(call("settings.get", Json::object())["error"]["message"],
            "Missing text parameter: key");
}

TEST_F(CoreApiTest, LocaleIsKeptAsItsRecordAndAnnouncedAsAnEvent) {
  EXPECT_EQ(call("locale.get")["result"], "en");
  call("locale.set", {{"locale", "sw"}});
  EXPECT_EQ(call("locale.get")["result"], "sw");
  EXPECT_EQ(Json::parse(*core_.kv().get("marovi-locale")),
            Json({{"state", {{"locale", "sw"}}}, {"version", 0}}));
  EXPECT_EQ(call("locale.set", {{"locale", "fr"}})["error"]["message"], "Unknown language: fr");

  auto polled = call("events.next", {{"after", 0}, {"timeoutMs", 0}})["result"];
  ASSERT_EQ(polled["events"].size(), 1u);
  EXPECT_EQ(polled["events"][0]["type"], "locale");
  EXPECT_EQ(polled["events"][0]["payload"]["locale"], "sw");
}

TEST_F(CoreApiTest, LongPollWakesWhenAnEventArrives) {
  Json polled;
  std::thread poller([&] { polled = call("events.next", {{"after", 0}, {"timeoutMs", 10000}}); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  core_.events().publish("syncStatus", {{"state", "syncing"}});
  poller.join();
  ASSERT_EQ(polled["result"]["events"].size(), 1u);
  EXPECT_EQ(polled["result"]["events"][0]["type"], "syncStatus");
  EXPECT_EQ(polled["result"]["last"], 1);
}

TEST_F(CoreApiTest, ClearAllEmptiesDatabaseAndKeyValueStore) {
  call("settings.set", {{"key", "centre_name"}, {"value", "Mwanza"}});
  call("locale.set", {{"locale", "sw"}});
  core_.kv().set("marovi_supabase_session", "{\"access_token\":\"x\"}");
  core_.cloud().markLinked();
  core_.auth().setOperator(Json{{"id", "o1"}, {"name", "Asha"}, {"role", "admin"}});
  EXPECT_EQ(call("data.clearAll"), Json({{"result", nullptr}}));
  EXPECT_FALSE(core_.cloud().linked());
  EXPECT_EQ(core_.auth().state()["isAuthenticated"], false);
  EXPECT_TRUE(call("settings.get", {{"key", "centre_name"}})["result"].is_null());
  EXPECT_EQ(call("locale.get")["result"], "en");
  EXPECT_EQ(core_.kv().get("marovi_supabase_session"), std::nullopt);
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
  EXPECT_EQ(fired, (std::vector<std::string>{"online", "visible", "focus"}));
}

}  // namespace
}  // namespace marovi
