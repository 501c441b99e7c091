/*
 * Registers the shift methods, and each one needs a signed-in operator. Each method first resolves
 * the branch through shiftBranch, and only then calls the shift functions on the local database.
 * Opening a shift also needs the signed-in operator's id. The active, open and close methods reply
 * with a shift row or null.
 */
#include "core/api/methods.h"
#include "core/base/error.h"
#include "core/base/text.h"
#include "core/sell/shifts.h"

namespace marovi {
namespace {

// The linked branch, else the signed-in operator's own.
std::string shiftBranch(SettingsStore& settings, const AuthStore& session) {
  // The linked branch takes precedence even when the session's operator belongs to another branch.
  if (auto linked = settings.branchId()) return *linked;
  Json branch = session.state()["currentOperator"].value("branch_id", Json());
  if (!branch.is_string()) {
    throw Error("No pharmacy branch is linked to this POS.", ErrorKind::InvalidInput);
  }
  return branch.get<std::string>();
}

Json orNull(const std::optional<Row>& shift) { return shift ? *shift : Json(nullptr); }

std::string signedInOperator(const AuthStore& session) {
  auto id = session.operatorId();
  // operatorId is empty until the held operator has been checked since start-up, so a restored but
  // unchecked operator cannot open a shift.
  if (!id) throw Error(kSignInFirstMessage, ErrorKind::Permission);
  return *id;
}

}  // namespace

void registerShiftsMethods(Api& api, LocalDb& db, Clock& clock, SettingsStore& settings,
                           AuthStore& session) {
  api.add("shifts.active", Access::signedIn(), [&db, &clock, &settings, &session](const Args&) {
    return orNull(activeShift(db, clock, shiftBranch(settings, session)));
  });
  api.add("shifts.history", Access::signedIn(), [&db, &settings, &session](const Args&) -> Json {
    return shiftHistory(db, shiftBranch(settings, session));
  });
  api.add("shifts.open", Access::signedIn(), [&db, &clock, &settings, &session](const Args&) {
    std::string branchId = shiftBranch(settings, session);
    openShift(db, clock, branchId, signedInOperator(session));
    // The reply re-reads the active shift rather than using anything openShift returns.
    return orNull(activeShift(db, clock, branchId));
  });
  api.add("shifts.close", Access::signedIn(), [&db, &clock, &settings, &session](const Args& a) {
    // An empty field, or one that is not a number, counts as nothing counted.
    double counted = decimalFrom(a.value("countedCash")).value_or(0);
    return orNull(closeShift(db, clock, shiftBranch(settings, session), counted));
  });
}

}  // namespace marovi
