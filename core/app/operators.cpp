/*
 * Keeps the operators table and the sync queue in step: each local change runs in one db.runUnit
 * together with its enqueue call, so both commit or neither does. PINs are stored and compared
 * only as hashPin output. reconcileOperators applies a cloud list but spares every id that has a
 * queued change.
 */
#include "core/app/operators.h"

#include <set>

#include "core/app/pin_hash.h"
#include "core/base/ids.h"
#include "core/base/json_fields.h"
#include "core/data/row_upsert.h"
#include "core/data/sync_queue.h"

namespace marovi {
namespace {

constexpr const char* kTable = "operators";
constexpr const char* kColumns = "id, branch_id, name, pin_hash, role, created_at";

// Takes the rows by value so the first can be moved out; an empty result means no match.
std::optional<Row> firstRow(Rows rows) {
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

}  // namespace

std::optional<Row> fetchOperator(LocalDb& db, const std::string& id) {
  return firstRow(
      db.queryDb(std::string("SELECT ") + kColumns + " FROM operators WHERE id = ? LIMIT 1", {id}));
}

Rows fetchOperators(LocalDb& db, const std::string& branchId) {
  // BINARY collation is SQLite's default: plain byte order of the names.
  return db.queryDb(std::string("SELECT ") + kColumns +
                        " FROM operators WHERE branch_id = ? ORDER BY name COLLATE BINARY",
                    {branchId});
}

// Compares the stored hash with the hash of the PIN as typed. A pin_hash that is not a string
// never matches, and neither does an empty one, since hashPin always gives 64 characters.
std::optional<Row> validateOperatorPin(LocalDb& db, const std::string& id, const std::string& pin) {
  auto record = fetchOperator(db, id);
  if (!record) return std::nullopt;
  const Row& stored = (*record)["pin_hash"];
  if (!stored.is_string() || stored.get<std::string>() != hashPin(pin)) return std::nullopt;
  return record;
}

Row createOperator(LocalDb& db, Clock& clock, const std::string& branchId, const std::string& name,
                   const std::string& pin, const std::string& role) {
  Row record = {{"id", newId()}, {"branch_id", branchId},
                {"name", name},  {"pin_hash", hashPin(pin)},
                {"role", role},  {"created_at", isoFromEpochMs(clock.nowMs())}};
  // The insert and its queue entry share one unit, so a failed insert leaves no queued change.
  db.runUnit([&] {
    db.writeDb(std::string("INSERT INTO operators (") + kColumns + ") VALUES (?,?,?,?,?,?)",
               {record["id"], record["branch_id"], record["name"], record["pin_hash"],
                record["role"], record["created_at"]});
    enqueue(db, clock, kTable, record["id"], "insert", record);
  });
  return record;
}

void updateOperator(LocalDb& db, Clock& clock, const std::string& id,
                    const OperatorChanges& changes) {
  db.runUnit([&] {
    if (changes.name) db.writeDb("UPDATE operators SET name = ? WHERE id = ?", {*changes.name, id});
    if (changes.pin) {
      db.writeDb("UPDATE operators SET pin_hash = ? WHERE id = ?", {hashPin(*changes.pin), id});
    }
    if (changes.role) db.writeDb("UPDATE operators SET role = ? WHERE id = ?", {*changes.role, id});
    // The row is read back after the writes, so the queued payload carries every column, unchanged
    // ones included; a missing id queues nothing.
    if (auto stored = fetchOperator(db, id)) enqueue(db, clock, kTable, id, "update", *stored);
  });
}

void deleteOperator(LocalDb& db, Clock& clock, const std::string& id) {
  db.runUnit([&] {
    db.writeDb("DELETE FROM operators WHERE id = ?", {id});
    // The delete payload holds only the id, because the row is already gone.
    enqueue(db, clock, kTable, id, "delete", {{"id", id}});
  });
}

Row publicOperator(const Row& record) {
  Row copy = record;
  copy.erase("pin_hash");
  return copy;
}

Row operatorFromCloud(const Row& cloudRow) {
  Row record = Row::object();
  for (const char* column : {"id", "branch_id", "name", "pin_hash", "role", "created_at"}) {
    record[column] = valueOrNull(cloudRow, column);
  }
  return record;
}

void storeCloudOperator(LocalDb& db, const Row& record) { upsertLocal(db, kTable, record); }

void reconcileOperators(LocalDb& db, const std::string& branchId,
                        const std::vector<Row>& cloudRows) {
  std::set<std::string> listed;
  for (const auto& row : cloudRows) listed.insert(textOf(row, "id"));
  db.runUnit([&] {
    // Ids with a pending queued change are skipped in both passes, so local edits are not
    // overwritten before they are pushed.
    auto queued = queuedRowIds(db, kTable);
    for (const auto& row : cloudRows) {
      if (!queued.count(textOf(row, "id"))) upsertLocal(db, kTable, operatorFromCloud(row));
    }
    // Only this branch's rows are considered. E.g. local ids a, b and c, a cloud list {a}, and b
    // queued: a is upserted, b is kept as it is, and c is deleted.
    for (const auto& row :
         db.queryDb("SELECT id FROM operators WHERE branch_id = ?", {branchId})) {
      std::string id = textOf(row, "id");
      if (listed.count(id) || queued.count(id)) continue;
      db.writeDb("DELETE FROM operators WHERE id = ?", {id});
    }
  });
}

}  // namespace marovi
