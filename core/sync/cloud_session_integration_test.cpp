// The cloud session against the local cloud: real tokens, real rotation, a real dead server.
#include <gtest/gtest.h>

#include "cloud/localcloud/testing/local_cloud.h"
#include "core/base/error.h"
#include "core/sync/cloud_session.h"
#include "core/testing/temp_dir.h"

namespace marovi {
namespace {

using localcloud::testing::LocalCloud;
using localcloud::testing::LocalCloudOptions;
using testing::TempDir;

class CloudSessionIntegration : public ::testing::Test {
 protected:
  // Each test starts from an empty shared local cloud, so an account signed up by one test does
  // not clash with another.
  void SetUp() override { cloud().reset(); }
  static LocalCloud& cloud() { return LocalCloud::shared(); }

  // A device: its own data folder and a session made afresh, as after a restart.
  struct Device {
    TempDir dir;
    // Members initialize in declaration order: the temporary folder first, then the database and
    // key-value store inside it, then settings over the database.
    LocalDb db{dir.path()};
    KvStore kv{dir.path()};
    SettingsStore settings{db};
    CurlTransport http{{2000, 5000}};
    std::unique_ptr<CloudSession> session;

    void start() {
      // A second start replaces the session object but keeps kv, so the new session sees only what
      // the previous one stored, as after a restart.
      session = std::make_unique<CloudSession>(CloudConfig{cloud().url(), cloud().anonKey()}, http,
                                               systemClock(), kv, settings);
    }
    std::optional<Json> stored() {
      auto text = kv.get(kCloudSessionKey);
      // Parses with exceptions enabled, so a corrupt stored copy fails the test instead of reading
      // as absent.
      return text ? std::optional<Json>(Json::parse(*text)) : std::nullopt;
    }
  };
};

TEST_F(CloudSessionIntegration, SignUpSignInAndDataRequestsAsTheUser) {
  Device device;
  device.start();
  auto signedUp = device.session->cloudClient().signUp(
      "owner@afya.tz", "secret1", {{"full_name", "Asha"}, {"entity_name", "Afya"}});
  // The local cloud answers the sign-up with a session object as well as the user.
  ASSERT_TRUE(signedUp["session"].is_object());
  EXPECT_EQ(signedUp["user"]["email"], "owner@afya.tz");

  try {
    device.session->signInToCloud("owner@afya.tz", "wrong-password");
    FAIL() << "a wrong password must be refused";
  } catch (const Error& e) {
    EXPECT_EQ(e.status(), 400);
    EXPECT_FALSE(std::string(e.what()).empty());
  }
  // The refused sign-in must leave the device unlinked, since signInToCloud reverts the flag on an
  // Error.
  EXPECT_FALSE(device.session->linked());

  device.session->signInToCloud("owner@afya.tz", "secret1");
  EXPECT_TRUE(device.session->checkCloudLink());
  // The session the client obtained at sign-in is already in the key-value store.
  ASSERT_TRUE(device.stored());

  std::string userId = signedUp["user"]["id"];
  // Inserting and then reading back the account row through the client checks that data requests
  // succeed once signed in.
  auto inserted = device.session->cloudClient().execute(RestQuery("accounts")
                                                            .select("id,name")
                                                            .insert({{"auth_user_id", userId},
                                                                     {"name", "Afya"},
                                                                     {"type", "pharmacy"},
                                                                     {"email", "owner@afya.tz"}}));
  ASSERT_EQ(inserted.size(), 1u);
  auto read = device.session->cloudClient().execute(
      RestQuery("accounts").select("name").eq("auth_user_id", userId));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0]["name"], "Afya");
}

TEST_F(CloudSessionIntegration, RotatedTokensAreStoredAndASpentOneUnlinksTheDeviceThatHoldsIt) {
  // With refreshReuseSeconds at 0, the first refresh token is spent once it is used, which the
  // stale device below relies on.
  cloud().configure(LocalCloudOptions{.refreshReuseSeconds = 0});
  cloud().signUp("owner@afya.tz", "secret1");
  Device device;
  device.start();
  device.session->signInToCloud("owner@afya.tz", "secret1");
  Json first = *device.stored();

  // The forced refresh rotates the refresh token, and the new one is in the store as soon as the
  // call returns.
  ASSERT_TRUE(device.session->getAccessToken(/*forceRefresh=*/true));
  Json second = *device.stored();
  EXPECT_NE(second["refresh_token"], first["refresh_token"]);

  // Another device restored an old copy holding the spent refresh token and an expired access
  // token: the cloud refuses it with 400, so that copy is removed.
  Device stale;
  Json spent = first;
  spent["access_token"] = "not.a.jwt";
  stale.kv.set(kCloudSessionKey, spent.dump());
  stale.start();
  EXPECT_FALSE(stale.session->checkCloudLink());
  // The refusal left no copy behind in the stale device's store.
  EXPECT_FALSE(stale.stored());
}

TEST_F(CloudSessionIntegration, DeadServerKeepsTheCopyAndTheNextCheckLinksWithoutAPassword) {
  cloud().signUp("owner@afya.tz", "secret1");
  Device device;
  device.start();
  device.session->signInToCloud("owner@afya.tz", "secret1");
  Json stored = *device.stored();

  // With the server stopped the check gets no answer at all, which must not count as a refusal of
  // the tokens.
  cloud().stopServer();
  device.start();  // a restart while the network is down
  EXPECT_FALSE(device.session->checkCloudLink());
  ASSERT_TRUE(device.stored());
  // The copy must be equal as JSON to the one stored at sign-in, not merely present.
  EXPECT_EQ(*device.stored(), stored);

  cloud().startServer();
  // Same session object: the failed check left it unlinked, so this check restores from the stored
  // copy without asking for a password.
  EXPECT_TRUE(device.session->checkCloudLink());
  EXPECT_TRUE(device.session->getAccessToken().has_value());
}

}  // namespace
}  // namespace marovi
