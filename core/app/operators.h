// Operators — the staff members of a branch, one row each of the local table `operators`: `id`,
// `branch_id`, `name`, `pin_hash`, `role` ("admin" or "operator") and `created_at`. An operator
// record is that row as JSON (all six fields); `publicOperator` drops the PIN hash for anything
// that leaves the core.
//
// Reads never fail: a failed read gives no rows (they throw only the database's "initDb timeout").
// Each operation that changes a row writes it and queues its change for the cloud ("operators",
// id, "insert"/"update"/"delete") as one unit of the local database: a failed write throws the
// database's message and leaves nothing of the operation behind.
// Thread-safe, as LocalDb is.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/base/clock.h"
#include "core/data/local_db.h"

namespace marovi {

// The fields `updateOperator` changes; an absent field stays as it is.
struct OperatorChanges {
  std::optional<std::string> name = std::nullopt;
  std::optional<std::string> pin = std::nullopt;
  std::optional<std::string> role = std::nullopt;
};

// The operator with that id, or none.
std::optional<Row> fetchOperator(LocalDb& db, const std::string& id);

// The branch's operators, ordered by name in byte order (upper case before lower case).
Rows fetchOperators(LocalDb& db, const std::string& branchId);

// The operator when the PIN's hash equals the stored one (whatever the branch), else none.
// Writes nothing.
std::optional<Row> validateOperatorPin(LocalDb& db, const std::string& id, const std::string& pin);

// Inserts a new operator (new id, hashed PIN, created now) and queues its "insert".
Row createOperator(LocalDb& db, Clock& clock, const std::string& branchId, const std::string& name,
                   const std::string& pin, const std::string& role);

// Writes the given fields (name, PIN, role), then queues an "update" with the row as now stored;
// a row that no longer exists queues nothing.
void updateOperator(LocalDb& db, Clock& clock, const std::string& id,
                    const OperatorChanges& changes);

// Deletes the row and queues a "delete" whose payload is the id alone.
void deleteOperator(LocalDb& db, Clock& clock, const std::string& id);

// The record without its PIN hash.
Row publicOperator(const Row& record);

// The local record of an operator row as the cloud sends it (the six columns, missing ones null).
Row operatorFromCloud(const Row& cloudRow);

// Stores a record the cloud already holds (the manager made while linking): written, not queued.
void storeCloudOperator(LocalDb& db, const Row& record);

// Makes the branch's local operators the cloud's list: every listed operator is stored and the
// branch's unlisted ones are deleted, in one unit. An operator with a change still queued is left
// as the device has it either way, so a deleted operator or a new PIN does not come back from the
// cloud before the push delivers it.
void reconcileOperators(LocalDb& db, const std::string& branchId,
                        const std::vector<Row>& cloudRows);

}  // namespace marovi
