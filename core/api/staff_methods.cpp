/*
 * Registers the operator and session methods, which check access themselves rather than through
 * Access rules. Operator writes call the operators functions on the core's database and reply
 * through publicOperator. The session methods drive the core's AuthStore and reply with its state.
 * Administrator status is read from that state's isAdmin flag.
 */
#include "core/api/staff_methods.h"

#include <optional>

#include "core/api/core.h"
#include "core/app/operators.h"
#include "core/base/error.h"

namespace marovi {
namespace {

// A text parameter that may be absent or null.
std::optional<std::string> optionalString(const Json& params, const char* name) {
  auto found = params.find(name);
  // An absent parameter and a JSON null are treated alike, so in operators.update a null field
  // leaves that value unchanged.
  if (found == params.end() || found->is_null()) return std::nullopt;
  if (!found->is_string()) throw Error(std::string("Parameter must be text: ") + name);
  return found->get<std::string>();
}

constexpr const char* kAdminOnly = "Only an administrator can manage operators.";

// The staff list is the administrator's to change. Two changes need no administrator: the first
// operator of a branch (the manager made while linking a device) and an operator's change of
// their own name or PIN.
void requireAdministrator(Core& core) {
  // The comparison is with true exactly, so a missing or non-boolean isAdmin counts as not an
  // administrator.
  if (core.auth().state().value("isAdmin", false) != true) throw Error(kAdminOnly);
}

std::optional<std::string> signedInOperatorId(Core& core) {
  const Json state = core.auth().state();
  const Json& current = state["currentOperator"];
  // No operator object, or one without a text id, counts as nobody signed in.
  if (!current.is_object() || !current["id"].is_string()) return std::nullopt;
  return current["id"].get<std::string>();
}

Json publicList(const Rows& rows) {
  Json list = Json::array();
  for (const Row& row : rows) list.push_back(publicOperator(row));
  return list;
}

}  // namespace

void registerStaffMethods(Api& api, Core& core) {
  api.add("operators.list", [&core](const Json& p) -> Json {
    return publicList(fetchOperators(core.db(), requireString(p, "branchId")));
  });
  api.add("operators.create", [&core](const Json& p) -> Json {
    // Anyone may create the first operator of an empty branch. Once the branch has any operator,
    // only an administrator may add more.
    if (!fetchOperators(core.db(), requireString(p, "branchId")).empty()) {
      requireAdministrator(core);
    }
    Row created = createOperator(core.db(), core.clock(), requireString(p, "branchId"),
                                 requireString(p, "name"), requireString(p, "pin"),
                                 optionalString(p, "role").value_or("operator"));
    return publicOperator(created);
  });
  api.add("operators.update", [&core](const Json& p) -> Json {
    // A self-edit qualifies only when no role is sent, so changing even one's own role needs an
    // administrator. When nobody is signed in, the empty optional never equals the requested id.
    bool ownDetails = signedInOperatorId(core) == requireString(p, "id") &&
                      !optionalString(p, "role").has_value();
    if (!ownDetails) requireAdministrator(core);
    updateOperator(
        core.db(), requireString(p, "id"),
        {optionalString(p, "name"), optionalString(p, "pin"), optionalString(p, "role")});
    return nullptr;
  });
  api.add("operators.delete", [&core](const Json& p) -> Json {
    requireAdministrator(core);
    deleteOperator(core.db(), requireString(p, "id"));
    return nullptr;
  });

  api.add("session.get", [&core](const Json&) -> Json { return core.auth().state(); });
  api.add("session.check", [&core](const Json&) -> Json { return core.auth().checkSession(); });
  api.add("session.signIn", [&core](const Json& p) -> Json {
    auto record =
        validateOperatorPin(core.db(), requireString(p, "operatorId"), requireString(p, "pin"));
    // A wrong PIN or an unknown operator replies null and leaves the current session as it was.
    if (!record) return nullptr;
    core.auth().setOperator(record);
    return core.auth().state();
  });
  api.add("session.lock", [&core](const Json&) -> Json {
    core.auth().logout();
    return core.auth().state();
  });
  api.add("session.signOut", [&core](const Json&) -> Json {
    // The cloud sign-out runs first, so if it throws, the local logout is not reached.
    core.cloud().signOutOfCloud();
    core.auth().logout();
    return core.auth().state();
  });
}

}  // namespace marovi
