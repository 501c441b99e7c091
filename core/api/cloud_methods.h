// The Api methods of the cloud session:
//   cloud.status {}                 -> {configured, linked}
//   cloud.check {}                  -> true when linked (runs the link check)
//   cloud.signIn {email, password}  -> null, or the cloud's message as the error
//   cloud.signOut {}                -> null
#pragma once

#include "core/api/api.h"

namespace marovi {

class Core;

void registerCloudMethods(Api& api, Core& core);

}  // namespace marovi
