/*
 * Registers the session methods with no access check, since they are how an operator signs in, and
 * each returns the session state after it acts.
 */
#include "core/api/methods.h"
#include "core/app/operators.h"

namespace marovi {

void registerSessionMethods(Api& api, LocalDb& db, AuthStore& session, CloudSession& cloud) {
  const Access open = Access::none();
  api.add("session.get", open, [&session](const Args&) -> Json { return session.state(); });
  api.add("session.check", open,
          [&session](const Args&) -> Json { return session.checkSession(); });
  api.add("session.signIn", open, [&db, &session](const Args& a) -> Json {
    auto record = validateOperatorPin(db, a.text("operatorId"), a.text("pin"));
    // When validateOperatorPin finds no record, the call returns null rather than an error and
    // leaves the session as it was.
    if (!record) return nullptr;
    session.setOperator(record);
    return session.state();
  });
  api.add("session.lock", open, [&session](const Args&) -> Json {
    session.logout();
    return session.state();
  });
  // Unlike session.lock, signOut ends the cloud session first; if that call throws, the local
  // logout is never reached.
  api.add("session.signOut", open, [&session, &cloud](const Args&) -> Json {
    cloud.signOutOfCloud();
    session.logout();
    return session.state();
  });
}

}  // namespace marovi
