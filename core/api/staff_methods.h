// The Api methods of staff and the operator session. Operator records leave the core without their
// PIN hash: {id, branch_id, name, role, created_at}. A session state is
// {currentOperator, isAuthenticated, isLoading, isAdmin, permissions}; every change of it is also
// published as the event "session".
//   operators.list {branchId}                  -> the branch's operators, by name in byte order
//   operators.create {branchId, name, pin, role?} -> the new operator ("operator" role by default)
//   operators.update {id, name?, pin?, role?}  -> null; absent or null fields stay as they are
//   operators.delete {id}                      -> null
//   session.get {}                             -> the session state
//   session.check {}                           -> the state after re-reading the stored operator
//   session.signIn {operatorId, pin}           -> the state when the PIN matches, null otherwise
//   session.lock {}                            -> the state; nobody signed in, cloud link kept
//   session.signOut {}                         -> the state; signs out of the cloud, then locks
#pragma once

#include "core/api/api.h"

namespace marovi {

class Core;

void registerStaffMethods(Api& api, Core& core);

}  // namespace marovi
