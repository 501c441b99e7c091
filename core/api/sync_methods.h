// Api methods of synchronisation and branch linking:
//   sync.run, sync.status, sync.current, sync.startScheduler, sync.stopScheduler,
//   onboarding.register, onboarding.listBranches, onboarding.claimBranch,
//   onboarding.forceClaimBranch, onboarding.createBranch, onboarding.unlink.
// Sign-up progress is published as events of type "onboardingStage" {stage}.
#pragma once

#include "core/api/api.h"

namespace marovi {

class Core;

void registerSyncMethods(Api& api, Core& core);

}  // namespace marovi
