/*
 * Registers the app methods that need no session: database setup, a readiness check for the
 * first-run screens, and the window's visibility, focus and network reports.
 */
#include "core/api/methods.h"
#include "core/app/operators.h"

namespace marovi {

void registerAppMethods(Api& api, LocalDb& db, SettingsStore& settings, PageSignals& signals) {
  const Access open = Access::none();
  api.add("app.init", open, [&db](const Args&) -> Json {
    db.initDb();
    return nullptr;
  });
  api.add("app.readiness", open, [&db, &settings](const Args&) -> Json {
    auto branchId = settings.getText("branch_id");
    bool hasName = settings.getSetting("centre_name").value_or(nullptr) != nullptr;
    // Operators are looked up only when a branch id is set. With no branch, hasOperators is false.
    bool hasOperators = branchId && !fetchOperators(db, *branchId).empty();
    // Ready only when a centre name, a branch id and at least one operator all exist.
    return {{"ready", hasName && branchId && hasOperators},
            {"branchId", branchId ? Json(*branchId) : Json(nullptr)},
            {"hasOperators", hasOperators}};
  });
  api.add("app.visibility", open, [&signals](const Args& a) -> Json {
    signals.reportVisibility(a.flag("visible"));
    return nullptr;
  });
  api.add("app.focus", open, [&signals](const Args&) -> Json {
    signals.reportFocus();
    return nullptr;
  });
  api.add("app.network", open, [&signals](const Args& a) -> Json {
    signals.reportNetwork(a.flag("online"));
    return nullptr;
  });
}

}  // namespace marovi
