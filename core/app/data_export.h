// DataExport — the export document of the settings screen: one JSON object whose members
// `products`, `batches`, `sales`, `operators` and `settings` hold every row of the local tables
// `products`, `batches`, `sales`, `operators` and `app_settings`, each row an object from column
// name to value. Operators leave without their `pin_hash`; nothing of the cloud session is in it
// (the session lives in the key-value store, never in these tables).
// Reads never fail: a table that cannot be read exports as an empty array. Thread-safe, as
// LocalDb is.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "core/data/local_db.h"

namespace marovi {

nlohmann::json buildExportDocument(LocalDb& db);

// The document as the file holds it: indented by two spaces.
std::string exportDocumentText(LocalDb& db);

// "marovi-export-" + the UTC date (YYYY-MM-DD) of `epochMs` + ".json".
std::string exportFileName(std::int64_t epochMs);

}  // namespace marovi
