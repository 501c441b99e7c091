/*
 * Registers the onboarding methods, which turn requests into calls on BranchLinking; every method
 * except unlink is open without sign-in, and unlink needs canEditSettings.
 */
#include "core/api/methods.h"

namespace marovi {

void registerOnboardingMethods(Api& api, BranchLinking& linking, EventBus& events) {
  const Access open = Access::none();
  api.add("onboarding.register", open, [&linking, &events](const Args& a) -> Json {
    // fullName and phone fall back to empty text when absent; the other fields are read with
    // text().
    SignUpRequest request{a.text("pharmacyName"),
                          a.optionalText("fullName").value_or(""),
                          a.text("email"),
                          a.text("password"),
                          a.optionalText("phone").value_or(""),
                          a.text("pin")};
    return linking
        .registerPharmacy(request,
                          [&events](const std::string& stage) {
                            // Each stage reported during sign-up is published at once, so a UI
                            // polling events.next can show progress before this call returns.
                            events.publish("onboardingStage", {{"stage", stage}});
                          })
        .toJson();
  });
  api.add("onboarding.listBranches", open,
          [&linking](const Args&) -> Json { return linking.listLinkableBranches().toJson(); });
  api.add("onboarding.claimBranch", open, [&linking](const Args& a) -> Json {
    linking.claimBranch(a.text("branchId"));
    return nullptr;
  });
  api.add("onboarding.forceClaimBranch", open, [&linking](const Args& a) -> Json {
    linking.forceClaimBranch(a.text("branchId"));
    return nullptr;
  });
  api.add("onboarding.createBranch", open, [&linking](const Args& a) -> Json {
    std::string manager = a.optionalText("managerName").value_or("");
    // An absent or empty managerName becomes "Manager".
    return linking.createBranchWithManager(a.text("name"), a.text("pin"),
                                           manager.empty() ? "Manager" : manager);
  });
  api.add("onboarding.unlink", Access::to(Permission::canEditSettings),
          [&linking](const Args&) -> Json {
            linking.unlinkDevice();
            // A completed unlink answers {error: null}.
            return {{"error", nullptr}};
          });
}

}  // namespace marovi
