/*
 * Tests CloudSession against the fixture's fake HTTP transport, fake clock and key-value store.
 * Sessions carry JWT-shaped access tokens whose payload holds an expiry. onlineCloud scripts a
 * cloud that accepts the user check, signs in with one password and rotates refresh tokens r1, r2,
 * and so on, on each refresh. Each test stores or omits a session copy, builds a CloudSession as
 * after a restart, and swaps the fake's handler to change the network. It then checks the linked
 * flag, the stored copy and the requests sent; a final test checks RestQuery's URL encoding.
 */
#include "core/sync/cloud_session.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <thread>

#include "core/base/error.h"
#include "core/testing/fake_device_test.h"
#include "core/testing/fake_http.h"
#include "core/testing/log_capture.h"
#include "core/testing/temp_dir.h"

namespace marovi {
namespace {

using testing::FakeClock;
using testing::FakeHttp;
using testing::LogCapture;
using testing::TempDir;

// EVP_EncodeBlock writes standard padded base64 plus a NUL, hence the extra byte, and returns the
// length without it. Padding is then dropped and + and / become - and _. Example: 4 input bytes
// give a 9-byte buffer, n = 8 with two '=' dropped, leaving 6 characters.
std::string base64Url(const std::string& text) {
  std::string out(4 * ((text.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<int>(text.size()));
  out.resize(static_cast<std::size_t>(n));
  while (!out.empty() && out.back() == '=') out.pop_back();
  for (char& c : out) c = c == '+' ? '-' : c == '/' ? '_' : c;
  return out;
}

// The token's payload holds exp, sub and a tag set to the refresh token's name, followed by a
// fixed dummy signature part.
std::string jwt(std::int64_t expSeconds, const std::string& tag) {
  return base64Url(R"({"alg":"HS256"})") + "." +
         base64Url(Json({{"exp", expSeconds}, {"sub", "user-1"}, {"tag", tag}}).dump()) + ".sig";
}

// Builds a response with the given status, no headers, and the JSON dumped as the body text.
HttpResponse json(int status, const Json& body) { return {status, {}, body.dump()}; }

class CloudSessionTest : public testing::FakeDeviceTest {
 protected:
  CloudConfig config_{"http://cloud.test", "anon-key"};

  // FakeClock counts milliseconds; JWT exp and expires_at are in whole seconds.
  std::int64_t nowSeconds() const { return clock_.nowMs() / 1000; }

  // expires_at matches the token's exp; a negative count gives a session that has already expired.
  Json sessionExpiringIn(std::int64_t seconds, const std::string& refresh) {
    return {{"access_token", jwt(nowSeconds() + seconds, refresh)},
            {"refresh_token", refresh},
            {"expires_at", nowSeconds() + seconds},
            {"user", {{"id", "user-1"}}}};
  }

  void storeSession(const Json& session) { kv_.set(kCloudSessionKey, session.dump()); }
  std::optional<Json> stored() {
    auto text = kv_.get(kCloudSessionKey);
    if (!text) return std::nullopt;
    return Json::parse(*text);
  }

  // A cloud that accepts the user check and rotates refresh tokens r1 -> r2 -> r3 ...
  void onlineCloud() {
    http_.handle([this](const HttpRequest& r) {
      if (r.url.find("/auth/v1/user") != std::string::npos) return json(200, {{"id", "user-1"}});
      if (r.url.find("grant_type=refresh_token") != std::string::npos) {
        // The next token is the used one's number plus one: "r7" gives "r8". A token not of that
        // form makes stoi throw.
        std::string used = Json::parse(r.body)["refresh_token"];
        std::string next = "r" + std::to_string(std::stoi(used.substr(1)) + 1);
        return json(200, sessionExpiringIn(3600, next));
      }
      if (r.url.find("grant_type=password") != std::string::npos) {
        if (Json::parse(r.body)["password"] != "secret1") {
          return json(400, {{"error", "invalid_grant"},
                            {"error_description", "Invalid login credentials"}});
        }
        return json(200, sessionExpiringIn(3600, "r1"));
      }
      if (r.url.find("/logout") != std::string::npos) return HttpResponse{204, {}, ""};
      // Any other request gets a 404 naming its URL, so an unexpected call shows up in the
      // resulting error.
      return json(404, {{"message", "unexpected " + r.url}});
    });
  }
};

TEST_F(CloudSessionTest, PlaceholderBuildNeverLinksAndRefusesSignIn) {
  // One config has "placeholder" in the URL, the other in the key. Neither may link even with a
  // stored session, and sign-in fails with the not-configured message.
  for (CloudConfig config : {CloudConfig{"https://placeholder.supabase.co", "key"},
                             CloudConfig{"https://x.supabase.co", "placeholder-anon-key"}}) {
    CloudSession session(config, http_, clock_, kv_, settings_);
    storeSession(sessionExpiringIn(3600, "r1"));
    EXPECT_FALSE(session.checkCloudLink());
    try {
      session.signInToCloud("a@b.tz", "secret1");
      FAIL();
    } catch (const Error& e) {
      // rfind at position 0 checks that the message begins with this prefix.
      EXPECT_EQ(std::string(e.what()).rfind("POS not configured — Supabase keys missing.", 0), 0u);
    }
  }
  // Neither config sent a single request, so both refusals happen before any network use.
  EXPECT_TRUE(http_.requests().empty());
}

TEST_F(CloudSessionTest, OfflineStartKeepsTheStoredCopyAndLinksWhenTheNetworkReturns) {
  storeSession(sessionExpiringIn(3600, "r1"));
  CloudSession session(config_, http_, clock_, kv_, settings_);
  // With no answer, the stored session can't be checked, so the check fails but the copy with r1
  // is kept.
  http_.offline();
  EXPECT_FALSE(session.checkCloudLink());
  EXPECT_FALSE(session.linked());
  ASSERT_TRUE(stored());
  EXPECT_EQ((*stored())["refresh_token"], "r1");

  onlineCloud();
  EXPECT_TRUE(session.checkCloudLink());
  // Linking after the network returns reuses the stored tokens; no password sign-in is sent.
  EXPECT_EQ(http_.count("grant_type=password"), 0);
}

TEST_F(CloudSessionTest, RefusedStoredTokensUnlinkAndRemoveTheCopy) {
  storeSession(sessionExpiringIn(-10, "r1"));  // expired: the check must refresh
  CloudSession session(config_, http_, clock_, kv_, settings_);
  http_.handle([](const HttpRequest&) {
    return json(400, {{"error", "invalid_grant"},
                      {"error_description", "Invalid Refresh Token: Already Used"},
                      {"code", "refresh_token_already_used"}});
  });
  // A 400 invalid_grant is a refusal of the stored tokens, so the copy is removed along with the
  // link.
  EXPECT_FALSE(session.checkCloudLink());
  EXPECT_FALSE(stored());
}

TEST_F(CloudSessionTest, AccessTokenRefreshesOnlyWithinTheLastMinute) {
  struct Case {
    std::int64_t expiresIn;
    bool force;
    bool refreshes;
  };
  // 59 s left falls inside the 60 s window and refreshes, 61 s does not, and 3600 s refreshes only
  // because it is forced.
  for (Case c : {Case{59, false, true}, Case{61, false, false}, Case{3600, true, true}}) {
    // A fresh folder per case keeps one case's rotated copy from feeding the next.
    TempDir dir;
    KvStore kv(dir.path());
    kv.set(kCloudSessionKey, sessionExpiringIn(c.expiresIn, "r1").dump());
    CloudSession session(config_, http_, clock_, kv, settings_);
    onlineCloud();
    // http_ is shared across cases, so only the refresh requests this case adds are counted.
    int before = http_.count("grant_type=refresh_token");
    auto token = session.getAccessToken(c.force);
    ASSERT_TRUE(token);
    EXPECT_EQ(http_.count("grant_type=refresh_token") - before, c.refreshes ? 1 : 0) << c.expiresIn;
    // A rotated refresh token is stored at once, so a restart does not reuse the spent one.
    EXPECT_EQ(Json::parse(*kv.get(kCloudSessionKey))["refresh_token"], c.refreshes ? "r2" : "r1");
  }
}

TEST_F(CloudSessionTest, FailedRefreshGivesNoTokenAndKeepsTheLink) {
  storeSession(sessionExpiringIn(30, "r1"));
  CloudSession session(config_, http_, clock_, kv_, settings_);
  onlineCloud();
  // The check succeeds through the user check; with 30 s left, the next getAccessToken must
  // refresh.
  ASSERT_TRUE(session.checkCloudLink());
  http_.offline();
  EXPECT_EQ(session.getAccessToken(), std::nullopt);
  EXPECT_TRUE(session.linked());
  // No answer to the refresh leaves both the link and the stored r1 in place.
  EXPECT_EQ((*stored())["refresh_token"], "r1");
}

TEST_F(CloudSessionTest, ARefreshRefusedWithA4xxUnlinksButOtherFailuresKeepTheSession) {
  struct Case {
    int status;  // 0: no answer
    bool forgotten;
  };
  for (Case c : {Case{400, true}, Case{401, true}, Case{403, true}, Case{409, false},
                 Case{429, false}, Case{500, false}, Case{503, false}, Case{0, false}}) {
    storeSession(sessionExpiringIn(3600, "r1"));
    CloudSession session(config_, http_, clock_, kv_, settings_);
    onlineCloud();
    ASSERT_TRUE(session.checkCloudLink());
    // Two hours on, the one-hour token is past its expiry.
    clock_.advance(2 * 3600 * 1000);  // the access token has expired: the next call refreshes
    http_.handle([&](const HttpRequest& r) -> HttpResponse {
      if (r.url.find("grant_type=refresh_token") == std::string::npos) {
        // Every request except the refresh succeeds with an empty array, so the refresh is the
        // only failure.
        return json(200, Json::array());
      }
      if (c.status == 0) throw Error("Network error: Couldn't connect to server");
      return json(c.status,
                  {{"error", "invalid_grant"},
                   {"error_description", "Invalid Refresh Token: Refresh Token Not Found"}});
    });
    try {
      // The data request triggers the refresh here and must fail with the refresh's status and
      // message.
      session.cloudClient().execute(RestQuery("products").select("*"));
      FAIL() << c.status;
    } catch (const Error& e) {
      EXPECT_EQ(e.status(), c.status);
      if (c.status) {
        EXPECT_STREQ(e.what(), "Invalid Refresh Token: Refresh Token Not Found");
      }
    }
    EXPECT_EQ(session.linked(), !c.forgotten) << c.status;
    EXPECT_EQ(stored().has_value(), !c.forgotten) << c.status;
    // A check after the failed refresh matches the outcome: linked only when the session was kept.
    EXPECT_EQ(session.checkCloudLink(), !c.forgotten) << c.status;
    // Even a kept session gives no token, because the access token has expired and this handler
    // still fails every refresh.
    EXPECT_EQ(session.getAccessToken(), std::nullopt) << c.status;
  }
}

// Four threads start checks while the fake holds the first for 100 ms. They share its result, so
// the user check is sent once.
TEST_F(CloudSessionTest, ChecksStartedTogetherSetTheSessionOnce) {
  storeSession(sessionExpiringIn(3600, "r1"));
  CloudSession session(config_, http_, clock_, kv_, settings_);
  http_.handle([](const HttpRequest&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return json(200, {{"id", "user-1"}});
  });
  std::vector<std::thread> threads;
  std::atomic<int> linkedCount{0};
  for (int i = 0; i < 4; ++i) {
    // The bool adds as 0 or 1, so 4 means every thread saw the device linked.
    threads.emplace_back([&] { linkedCount += session.checkCloudLink(); });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(linkedCount, 4);
  EXPECT_EQ(http_.count("/auth/v1/user"), 1);
}

TEST_F(CloudSessionTest, SignInStoresTheSessionAndAWrongPasswordGivesTheCloudsMessage) {
  CloudSession session(config_, http_, clock_, kv_, settings_);
  onlineCloud();
  try {
    session.signInToCloud("a@b.tz", "wrong");
    FAIL();
  } catch (const Error& e) {
    // The message is the cloud's error_description, not the error code.
    EXPECT_STREQ(e.what(), "Invalid login credentials");
    EXPECT_EQ(e.status(), 400);
  }
  EXPECT_FALSE(session.linked());
  session.signInToCloud("a@b.tz", "secret1");
  EXPECT_TRUE(session.linked());
  // The session from a successful sign-in reaches the store through the client's listener.
  EXPECT_EQ((*stored())["refresh_token"], "r1");
  EXPECT_TRUE(session.checkCloudLink());
}

TEST_F(CloudSessionTest, SignOutForgetsTheSessionEvenWhenTheServerIsUnreachable) {
  CloudSession session(config_, http_, clock_, kv_, settings_);
  onlineCloud();
  session.signInToCloud("a@b.tz", "secret1");
  // The branch setting is written before sign-out to show that sign-out leaves it in place.
  settings_.setSetting("branch_id", "b1");
  // Offline, so the server logout fails and the failure is only logged.
  http_.offline();
  LogCapture log;
  session.signOutOfCloud();
  EXPECT_EQ(log.count("Sign out error:"), 1u);
  EXPECT_FALSE(session.linked());
  EXPECT_FALSE(stored());
  EXPECT_EQ(session.getLinkedBranchId(), "b1");
  EXPECT_FALSE(session.checkCloudLink());
}

TEST(RestQuery, BuildsEncodedFiltersOrderAndPreferences) {
  auto request = RestQuery("batches")
                     .select("*")
                     .eq("branch_id", "b&1")
                     .gt("updated_at", "2025-01-01T00:00:00.000Z")
                     .in("id", {"a,b", "c\"d"})
                     .order("updated_at")
                     .order("id", false)
                     .limit(1000)
                     .toRequest("http://cloud.test");
  EXPECT_EQ(request.method, "GET");
  // Values are percent-encoded after their operator prefix; in() quotes each value and escapes the
  // inner quote with a backslash. Both order calls join into one order parameter placed after
  // limit.
  EXPECT_EQ(request.url,
            "http://cloud.test/rest/v1/batches?select=%2A&branch_id=eq.b%261&updated_at=gt."
            "2025-01-01T00%3A00%3A00.000Z&id=in.%28%22a%2Cb%22%2C%22c%5C%22d%22%29&limit=1000&"
            "order=updated_at.asc%2Cid.desc");
  // An upsert is a POST with on_conflict=id, asking the cloud to merge duplicates and return a
  // minimal answer.
  auto upsert = RestQuery("sales").upsert(Json::array({{{"id", "s1"}}})).toRequest("http://c");
  EXPECT_EQ(upsert.method, "POST");
  EXPECT_EQ(upsert.url, "http://c/rest/v1/sales?on_conflict=id");
  EXPECT_EQ(upsert.headers["Prefer"], "resolution=merge-duplicates,return=minimal");
  EXPECT_EQ(upsert.body, R"([{"id":"s1"}])");
}

}  // namespace
}  // namespace marovi
