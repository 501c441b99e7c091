#include "core/api/cloud_methods.h"

#include "core/api/core.h"

namespace marovi {

void registerCloudMethods(Api& api, Core& core) {
  api.add("cloud.status", [&core](const Json&) -> Json {
    return {{"configured", core.cloud().configured()}, {"linked", core.cloud().linked()}};
  });
  api.add("cloud.check", [&core](const Json&) -> Json { return core.cloud().checkCloudLink(); });
  api.add("cloud.signIn", [&core](const Json& p) -> Json {
    core.cloud().signInToCloud(requireString(p, "email"), requireString(p, "password"));
    return nullptr;
  });
  api.add("cloud.signOut", [&core](const Json&) -> Json {
    core.cloud().signOutOfCloud();
    return nullptr;
  });
}

}  // namespace marovi
