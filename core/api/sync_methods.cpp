#include "core/api/sync_methods.h"

#include "core/api/core.h"

namespace marovi {
namespace {

std::string optionalString(const Json& params, const char* name) {
  auto found = params.find(name);
  return found != params.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

void registerSyncMethods(Api& api, Core& core) {
  api.add("sync.run",
          [&core](const Json&) -> Json { return core.sync().cycle().runSyncCycle().toJson(); });
  api.add("sync.status",
          [&core](const Json&) -> Json { return core.sync().cycle().readSyncStatus().toJson(); });
  api.add("sync.current",
          [&core](const Json&) -> Json { return core.sync().cycle().status().toJson(); });
  api.add("sync.startScheduler", [&core](const Json&) -> Json {
    core.sync().scheduler().startSyncScheduler();
    return nullptr;
  });
  api.add("sync.stopScheduler", [&core](const Json&) -> Json {
    core.sync().scheduler().stopSyncScheduler();
    return nullptr;
  });

  api.add("onboarding.register", [&core](const Json& p) -> Json {
    SignUpRequest request{requireString(p, "pharmacyName"), optionalString(p, "fullName"),
                          requireString(p, "email"),        requireString(p, "password"),
                          optionalString(p, "phone"),       requireString(p, "pin")};
    return core.sync()
        .linking()
        .registerPharmacy(request,
                          [&core](const std::string& stage) {
                            core.events().publish("onboardingStage", {{"stage", stage}});
                          })
        .toJson();
  });
  api.add("onboarding.listBranches", [&core](const Json&) -> Json {
    return core.sync().linking().listLinkableBranches().toJson();
  });
  api.add("onboarding.claimBranch", [&core](const Json& p) -> Json {
    core.sync().linking().claimBranch(requireString(p, "branchId"));
    return nullptr;
  });
  api.add("onboarding.forceClaimBranch", [&core](const Json& p) -> Json {
    core.sync().linking().forceClaimBranch(requireString(p, "branchId"));
    return nullptr;
  });
  api.add("onboarding.createBranch", [&core](const Json& p) -> Json {
    std::string manager = optionalString(p, "managerName");
    return core.sync().linking().createBranchWithManager(
        requireString(p, "name"), requireString(p, "pin"), manager.empty() ? "Manager" : manager);
  });
  api.add("onboarding.unlink", [&core](const Json&) -> Json {
    core.sync().linking().unlinkDevice();
    return {{"error", nullptr}};
  });
}

}  // namespace marovi
