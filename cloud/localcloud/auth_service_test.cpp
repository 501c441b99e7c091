// The auth routes against a real cluster, through HTTP as a client sees them.
#include <gtest/gtest.h>

#include <chrono>

#include "cloud/localcloud/testing/local_cloud.h"

namespace marovi::localcloud {
namespace {

using testing::LocalCloud;
using testing::LocalCloudOptions;

// Every test calls reset() on the one shared LocalCloud and relies on it to clear the users and
// sessions earlier tests left behind.
class AuthTest : public ::testing::Test {
 protected:
  void SetUp() override { cloud().reset(); }
  static LocalCloud& cloud() { return LocalCloud::shared(); }

  // Both helpers send raw requests and return the whole HttpAnswer, so a test can check the status
  // and error body of a refusal as well as a success.
  static testing::HttpAnswer passwordGrant(const std::string& email, const std::string& password) {
    return cloud().request("POST", "/auth/v1/token?grant_type=password",
                           nlohmann::json{{"email", email}, {"password", password}}.dump());
  }
  static testing::HttpAnswer refresh(const std::string& token) {
    return cloud().request("POST", "/auth/v1/token?grant_type=refresh_token",
                           nlohmann::json{{"refresh_token", token}}.dump());
  }
};

int64_t nowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The mixed-case address comes back lowercased through normalization. expires_at is allowed a 5 s
// drift from now + 3600, which assumes the default access token lifetime is one hour.
TEST_F(AuthTest, SignUpAnswersASessionForTheNewUser) {
  auto session = cloud().signUp("Owner@Example.com", "secret1",
                                {{"full_name", "Asha"}, {"entity_name", "Duka la Dawa"}});
  ASSERT_TRUE(session.contains("access_token"));
  EXPECT_EQ(session["token_type"], "bearer");
  EXPECT_NEAR(session["expires_at"].get<int64_t>(), nowSeconds() + 3600, 5);
  EXPECT_EQ(session["user"]["email"], "owner@example.com");
  EXPECT_EQ(session["user"]["user_metadata"]["entity_name"], "Duka la Dawa");

  auto user = cloud().request("GET", "/auth/v1/user", "", session["access_token"]);
  ASSERT_EQ(user.status, 200) << user.body;
  EXPECT_EQ(user.json()["id"], session["user"]["id"]);

  // Checks that the stored password column does not contain the plain password anywhere.
  auto stored = cloud().sql("SELECT encrypted_password FROM auth.users");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0][0]->find("secret1"), std::string::npos);

  struct Refusal {
    std::string email, password;
    int status;
    std::string code;
  };
  // In order: the first address again, which is a duplicate after normalization; a 5-character
  // password; and a string with no '@'.
  for (const auto& refusal :
       std::vector<Refusal>{{"owner@example.com", "another1", 422, "user_already_exists"},
                            {"short@example.com", "12345", 422, "weak_password"},
                            {"not-an-address", "secret1", 400, "validation_failed"}}) {
    auto answer = cloud().request(
        "POST", "/auth/v1/signup",
        nlohmann::json{{"email", refusal.email}, {"password", refusal.password}}.dump());
    EXPECT_EQ(answer.status, refusal.status) << refusal.email;
    EXPECT_EQ(answer.json()["error_code"], refusal.code) << answer.body;
  }
}

// With confirmation required, the password grant stays refused until email_confirmed_at is set
// directly in SQL.
TEST_F(AuthTest, SignUpNeedingConfirmationAnswersOnlyTheUser) {
  cloud().configure(LocalCloudOptions{.requireEmailConfirmation = true});
  auto user = cloud().signUp("new@example.com", "secret1");
  EXPECT_FALSE(user.contains("access_token"));
  EXPECT_EQ(user["email"], "new@example.com");
  EXPECT_TRUE(user["email_confirmed_at"].is_null());

  auto refused = passwordGrant("new@example.com", "secret1");
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.json()["error_code"], "email_not_confirmed");

  cloud().sql("UPDATE auth.users SET email_confirmed_at = now()");
  EXPECT_EQ(passwordGrant("new@example.com", "secret1").status, 200);
}

TEST_F(AuthTest, PasswordGrantRefusesAWrongPasswordOrUnknownUser) {
  cloud().signUp("owner@example.com", "secret1");
  // "Secret1" differs from the real password only in case, so passwords compare case-sensitively
  // even though emails do not. Both refusals must match exactly, so a caller cannot tell a wrong
  // password from an unknown user.
  for (const auto& [email, password] : std::vector<std::pair<std::string, std::string>>{
           {"owner@example.com", "Secret1"}, {"nobody@example.com", "secret1"}}) {
    auto answer = passwordGrant(email, password);
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(answer.json()["error"], "invalid_grant");
    EXPECT_EQ(answer.json()["error_description"], "Invalid login credentials");
  }
  auto granted = passwordGrant("owner@example.com", "secret1");
  ASSERT_EQ(granted.status, 200);
  EXPECT_TRUE(granted.json()["refresh_token"].is_string());
}

// Chain trace: r0 rotates to r1, and a retry of r0 walks one step to r1. After r1 rotates to r2, a
// retry of r0 walks two steps to r2. This relies on the default reuse window outlasting the test.
TEST_F(AuthTest, RefreshRotatesAndAQuickRetryAnswersTheActiveSession) {
  auto first = cloud().signUp("owner@example.com", "secret1");
  std::string r0 = first["refresh_token"];

  auto rotated = refresh(r0);
  ASSERT_EQ(rotated.status, 200) << rotated.body;
  std::string r1 = rotated.json()["refresh_token"];
  EXPECT_NE(r1, r0);
  EXPECT_EQ(rotated.json()["user"]["id"], first["user"]["id"]);

  // The answer to the first refresh was lost; the retry must not sign the device out.
  auto retried = refresh(r0);
  ASSERT_EQ(retried.status, 200) << retried.body;
  EXPECT_EQ(retried.json()["refresh_token"], r1);

  std::string r2 = refresh(r1).json()["refresh_token"];
  EXPECT_NE(r2, r1);
  EXPECT_EQ(refresh(r0).json()["refresh_token"], r2);
  EXPECT_EQ(refresh(r2).status, 200);
}

TEST_F(AuthTest, LateReuseRevokesTheWholeTokenFamily) {
  // A window of 0 makes every reuse late, so reusing r0 revokes the whole session and r1 fails
  // with it.
  cloud().configure(LocalCloudOptions{.refreshReuseSeconds = 0});
  std::string r0 = cloud().signUp("owner@example.com", "secret1")["refresh_token"];
  std::string r1 = refresh(r0).json()["refresh_token"];

  auto reused = refresh(r0);
  EXPECT_EQ(reused.status, 400);
  EXPECT_EQ(reused.json()["error"], "invalid_grant");
  EXPECT_EQ(reused.json()["error_description"], "Invalid Refresh Token: Already Used");
  EXPECT_EQ(reused.json()["code"], "refresh_token_already_used");

  // The token handed out after r0 is part of the stolen family and dies with it.
  EXPECT_EQ(refresh(r1).status, 400);

  auto unknown = refresh("never-issued");
  EXPECT_EQ(unknown.status, 400);
  EXPECT_EQ(unknown.json()["error_description"], "Invalid Refresh Token: Refresh Token Not Found");
  EXPECT_EQ(unknown.json()["code"], "refresh_token_not_found");
}

// No scope is sent, which means global. Deleting the session makes both the refresh token and the
// still-unexpired access token fail.
TEST_F(AuthTest, LogoutEndsTheSession) {
  auto session = cloud().signUp("owner@example.com", "secret1");
  auto out = cloud().request("POST", "/auth/v1/logout", "", session["access_token"]);
  EXPECT_EQ(out.status, 204);
  EXPECT_EQ(refresh(session["refresh_token"]).status, 400);
  EXPECT_EQ(cloud().request("GET", "/auth/v1/user", "", session["access_token"]).status, 403);
}

// An empty and a wrong apikey header are both refused with 401, and the final SQL check shows no
// user row was created.
TEST_F(AuthTest, EveryRouteNeedsTheProjectKey) {
  auto body = nlohmann::json{{"email", "a@example.com"}, {"password", "secret1"}}.dump();
  auto missing = cloud().request("POST", "/auth/v1/signup", body, "", {{"apikey", ""}});
  EXPECT_EQ(missing.status, 401);
  auto wrong = cloud().request("POST", "/auth/v1/signup", body, "", {{"apikey", "guess"}});
  EXPECT_EQ(wrong.status, 401);
  EXPECT_EQ(wrong.json()["message"], "Invalid API key");
  EXPECT_TRUE(cloud().sql("SELECT 1 FROM auth.users").empty());
}

}  // namespace
}  // namespace marovi::localcloud
