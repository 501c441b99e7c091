// The outbound change queue: every local change of a row the cloud also holds is recorded, in
// the same operation as the change, as a `sync_queue` entry (table, row id, lower-case
// operation, JSON payload), which a later push delivers.
// Entries are stamped by the injected clock: the push delivers them in that order.
// Thread-safe, as LocalDb is; inside a LocalDb unit the entry joins the unit.
#pragma once

#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "core/base/clock.h"
#include "core/data/local_db.h"

namespace marovi {

// Writes one entry; throws the database's error when the write fails.
void enqueue(LocalDb& db, Clock& clock, const std::string& tableName, const std::string& rowId,
             const std::string& operation, const nlohmann::json& payload);

// Ids of the table's rows that have a change still queued. Read it inside the unit that acts on
// it, so a change queued meanwhile cannot slip between the read and the action.
std::set<std::string> queuedRowIds(LocalDb& db, const std::string& tableName);

}  // namespace marovi
