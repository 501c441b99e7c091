#include "core/api/methods.h"
#include "core/app/operators.h"
#include "core/app/own_pin.h"
#include "core/base/error.h"

namespace marovi {
namespace {

Json publicList(const Rows& rows) {
  Json list = Json::array();
  for (const Row& row : rows) list.push_back(publicOperator(row));
  return list;
}

// The first operator of the device's own linked branch is made while onboarding, before anybody
// can sign in. Any other branch, or a branch that has operators, needs an administrator: a
// branch id of the caller's choosing must never open the way to a new administrator.
bool isFirstOperatorOfLinkedBranch(LocalDb& db, SettingsStore& settings,
                                   const std::string& branchId) {
  auto linked = settings.getText("branch_id");
  return linked && *linked == branchId && fetchOperators(db, branchId).empty();
}

void requireAdministrator(const AuthStore& session) {
  if (!session.isAdmin()) throw Error(kAdminOnlyMessage, ErrorKind::Permission);
}

}  // namespace

void registerOperatorsMethods(Api& api, LocalDb& db, Clock& clock, SettingsStore& settings,
                              AuthStore& session) {
  api.add("operators.list", Access::none(), [&db](const Args& a) -> Json {
    return publicList(fetchOperators(db, a.text("branchId")));
  });
  api.add("operators.create", Access::none(),
          [&db, &clock, &settings, &session](const Args& a) -> Json {
            std::string branchId = a.text("branchId");
            if (!isFirstOperatorOfLinkedBranch(db, settings, branchId)) {
              requireAdministrator(session);
            }
            return publicOperator(createOperator(db, clock, branchId, a.text("name"),
                                                 a.text("pin"),
                                                 a.optionalText("role").value_or("operator")));
          });
  api.add("operators.update", Access::signedIn(),
          [&db, &clock, &session](const Args& a) -> Json {
    std::string id = a.text("id");
    OperatorChanges changes{a.optionalText("name"), a.optionalText("pin"), a.optionalText("role")};
    // Operators may change their own name and PIN; everything else is the administrator's.
    bool ownDetails = session.operatorId() == id && !changes.role;
    if (!ownDetails) requireAdministrator(session);
    updateOperator(db, clock, id, changes);
    return nullptr;
  });
  api.add("operators.changeOwnPin", Access::signedIn(),
          [&db, &clock, &session](const Args& a) -> Json {
            changeOwnPin(db, clock, session.operatorId().value_or(""), a.text("currentPin"),
                         a.text("newPin"), a.text("confirmPin"));
            return nullptr;
          });
  api.add("operators.delete", Access::admin(), [&db, &clock](const Args& a) -> Json {
    deleteOperator(db, clock, a.text("id"));
    return nullptr;
  });
}

}  // namespace marovi
