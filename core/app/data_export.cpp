/*
 * Reads five local tables in rowid order into one JSON object, sending operator rows through
 * publicOperator so no PIN hash leaves. The text form indents by two spaces, and the file name
 * carries the UTC date.
 */
#include "core/app/data_export.h"

#include "core/app/operators.h"
#include "core/base/clock.h"

namespace marovi {

nlohmann::json buildExportDocument(LocalDb& db) {
  auto rowsOf = [&db](const char* table) {
    // Table names are the fixed ones below, never input.
    return nlohmann::json(db.queryDb(std::string("SELECT * FROM ") + table + " ORDER BY rowid"));
  };
  nlohmann::json operators = nlohmann::json::array();
  for (const Row& row : db.queryDb("SELECT * FROM operators ORDER BY rowid")) {
    operators.push_back(publicOperator(row));
  }
  return {{"products", rowsOf("products")},
          {"batches", rowsOf("batches")},
          {"sales", rowsOf("sales")},
          {"operators", std::move(operators)},
          {"settings", rowsOf("app_settings")}};
}

std::string exportDocumentText(LocalDb& db) { return buildExportDocument(db).dump(2); }

std::string exportFileName(std::int64_t epochMs) {
  // The first ten characters of the 24-character ISO stamp are the date, e.g. 2025-01-31.
  return "marovi-export-" + isoFromEpochMs(epochMs).substr(0, 10) + ".json";
}

}  // namespace marovi
