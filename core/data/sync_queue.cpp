/*
 * Appends outbound change entries to sync_queue and reports which rows of a table still have
 * entries waiting.
 */
#include "core/data/sync_queue.h"

#include <algorithm>
#include <cctype>

namespace marovi {

void enqueue(LocalDb& db, Clock& clock, const std::string& tableName, const std::string& rowId,
             const std::string& operation, const nlohmann::json& payload) {
  // Lower-cases the operation byte by byte, so "Upsert" and "upsert" are queued alike.
  std::string lower = operation;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  db.writeDb(
      "INSERT INTO sync_queue (id, table_name, row_id, operation, payload, created_at, attempts) "
      "VALUES (?,?,?,?,?,?,?)",
      {newId(), tableName, rowId, lower, payload.dump(), isoFromEpochMs(clock.nowMs()), 0});
}

std::set<std::string> queuedRowIds(LocalDb& db, const std::string& tableName) {
  std::set<std::string> ids;
  for (const auto& row :
       db.queryDb("SELECT DISTINCT row_id FROM sync_queue WHERE table_name = ?", {tableName})) {
    // DISTINCT folds several entries for one row into one id; ids that are not text are skipped.
    if (row["row_id"].is_string()) ids.insert(row["row_id"].get<std::string>());
  }
  return ids;
}

}  // namespace marovi
