/*
 * Opens, reads and closes a branch's cash shifts in the local database. Every read uses one shared
 * SELECT that joins the opener's name, and the caller appends the filter for the shift or shifts
 * it wants. openShift and closeShift each check for an open shift, write, re-read and queue the
 * row inside one db.runUnit. activeShift recomputes expected cash from cash sales up to the
 * clock's current time, while closed shifts keep the amount stored when they closed.
 */
#include "core/sell/shifts.h"

#include "core/base/error.h"
#include "core/base/ids.h"
#include "core/data/sync_queue.h"

namespace marovi {
namespace {

// Ends with "s.branch_id = ? " and a trailing space, so callers append "AND …" and bind the branch
// id first. The LEFT JOIN keeps shifts whose operator row is gone and names them 'Unknown'.
constexpr const char* kShiftSelect =
    "SELECT s.id, s.branch_id, s.operator_id, s.opened_at, s.closed_at, s.expected_cash, "
    "s.counted_cash, s.synced, COALESCE(o.name, 'Unknown') AS operator_name "
    "FROM shifts s LEFT JOIN operators o ON o.id = s.operator_id WHERE s.branch_id = ? ";

std::optional<Row> openShiftRow(LocalDb& db, const std::string& branchId) {
  // If several rows are open, LIMIT 1 with the newest opening first picks one of them.
  Rows rows = db.queryDb(
      std::string(kShiftSelect) + "AND s.closed_at IS NULL ORDER BY s.opened_at DESC LIMIT 1",
      {branchId});
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

// The shift just written in the current unit.
Row writtenShift(LocalDb& db, const std::string& branchId, const std::string& id) {
  // Called inside the unit right after the write, so the id is expected to be found; the re-read
  // adds operator_name.
  Rows rows = db.queryDb(std::string(kShiftSelect) + "AND s.id = ?", {branchId, id});
  if (rows.empty()) throw Error("The shift could not be read back.");
  return std::move(rows.front());
}

// The row as the cloud gets it: the stored columns, without the opener's name.
Row payloadOf(Row shift) {
  // operator_name comes from the join and is not a column of shifts, so it is kept out of the
  // queued payload.
  shift.erase("operator_name");
  return shift;
}

}  // namespace

std::optional<Row> activeShift(LocalDb& db, Clock& clock, const std::string& branchId) {
  auto shift = openShiftRow(db, branchId);
  if (shift) {
    (*shift)["expected_cash"] =
        cashTakings(db, branchId, (*shift)["opened_at"], isoFromEpochMs(clock.nowMs()));
  }
  return shift;
}

Rows shiftHistory(LocalDb& db, const std::string& branchId) {
  // Closed rows carry the expected_cash stored at closing, so later sales do not change them.
  return db.queryDb(
      std::string(kShiftSelect) + "AND s.closed_at IS NOT NULL ORDER BY s.opened_at DESC",
      {branchId});
}

double cashTakings(LocalDb& db, const std::string& branchId, const std::string& fromIso,
                   const std::string& toIso) {
  // The times are compared as ISO texts of one fixed width, so text order matches time order. A
  // sale stamped at exactly fromIso is counted (>=). COALESCE turns an empty sum into 0 instead of
  // NULL.
  Rows rows = db.queryDb(
      "SELECT COALESCE(SUM(total), 0) AS takings FROM sales WHERE branch_id = ? "
      "AND payment_method = 'cash' AND created_at >= ? AND created_at <= ?",
      {branchId, fromIso, toIso});
  return rows.empty() ? 0 : rows.front()["takings"].get<double>();
}

Row openShift(LocalDb& db, Clock& clock, const std::string& branchId,
              const std::string& operatorId) {
  Row shift;
  db.runUnit([&] {
    // An already open shift is returned as it is, whoever opened it, and nothing is written or
    // queued.
    if (auto open = openShiftRow(db, branchId)) {
      shift = *open;
      return;
    }
    std::string id = newId();
    db.writeDb(
        "INSERT INTO shifts (id, branch_id, operator_id, opened_at, expected_cash, synced) "
        "VALUES (?,?,?,?,0,0)",
        {id, branchId, operatorId, isoFromEpochMs(clock.nowMs())});
    shift = writtenShift(db, branchId, id);
    Row payload = payloadOf(shift);
    payload.erase("closed_at");  // only what is known at opening
    payload.erase("counted_cash");
    // The opening payload keeps six columns: id, branch_id, operator_id, opened_at, expected_cash
    // and synced.
    enqueue(db, clock, "shifts", id, "upsert", payload);
  });
  return shift;
}

std::optional<Row> closeShift(LocalDb& db, Clock& clock, const std::string& branchId,
                              double countedCash) {
  std::optional<Row> closed;
  db.runUnit([&] {
    auto open = openShiftRow(db, branchId);
    // With no open shift there is no write and no queue entry, and the function returns nullopt.
    if (!open) return;
    std::string id = (*open)["id"];
    std::string closedAt = isoFromEpochMs(clock.nowMs());
    // closedAt is taken once and used both as the end of the takings range and as the stored
    // closing time.
    double expected = cashTakings(db, branchId, (*open)["opened_at"], closedAt);
    db.writeDb(
        "UPDATE shifts SET closed_at = ?, counted_cash = ?, expected_cash = ?, synced = 0 "
        "WHERE id = ?",
        {closedAt, countedCash, expected, id});
    closed = writtenShift(db, branchId, id);
    // The closing payload carries all eight stored columns.
    enqueue(db, clock, "shifts", id, "upsert", payloadOf(*closed));
  });
  return closed;
}

}  // namespace marovi
