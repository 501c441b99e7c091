/*
 * Registers the cloud link methods. Status, checking the link and signing in need no operator,
 * while signing out needs a signed-in one.
 */
#include "core/api/methods.h"

namespace marovi {

void registerCloudMethods(Api& api, CloudSession& cloud) {
  api.add("cloud.status", Access::none(), [&cloud](const Args&) -> Json {
    return {{"configured", cloud.configured()}, {"linked", cloud.linked()}};
  });
  api.add("cloud.check", Access::none(),
          [&cloud](const Args&) -> Json { return cloud.checkCloudLink(); });
  api.add("cloud.signIn", Access::none(), [&cloud](const Args& a) -> Json {
    // Both email and password are required text, so a missing one answers "Missing text
    // parameter".
    cloud.signInToCloud(a.text("email"), a.text("password"));
    return nullptr;
  });
  api.add("cloud.signOut", Access::signedIn(), [&cloud](const Args&) -> Json {
    cloud.signOutOfCloud();
    return nullptr;
  });
}

}  // namespace marovi
