/*
 * Builds one INSERT ... ON CONFLICT(id) statement from a record's keys, binding the values in the
 * same order as the columns, and runs it through writeDb. For the record {"id":"p1"} the statement
 * is INSERT INTO t (id) VALUES (?) ON CONFLICT(id) DO NOTHING.
 */
#include "core/data/row_upsert.h"

namespace marovi {

void upsertLocal(LocalDb& db, const std::string& table, const Row& record) {
  std::string columns, marks, updates;
  Params params;
  for (const auto& [column, value] : record.items()) {
    columns += (params.empty() ? "" : ", ") + column;
    marks += params.empty() ? "?" : ", ?";
    if (column != "id") updates += (updates.empty() ? "" : ", ") + column + " = excluded." + column;
    params.push_back(value);
  }
  std::string sql = "INSERT INTO " + table + " (" + columns + ") VALUES (" + marks +
                    ") ON CONFLICT(id) DO " +
                    (updates.empty() ? "NOTHING" : "UPDATE SET " + updates);
  db.writeDb(sql, params);
}

}  // namespace marovi
