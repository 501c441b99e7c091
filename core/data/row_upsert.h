// upsertLocal — writes a whole record into a local table by its `id`: inserts it, or overwrites
// the columns the record names on the row with that id (columns it does not name keep their
// values). The modules that own tables use it to store rows that came from the cloud.
// Thread-safe, as LocalDb is; inside a unit it joins the unit.
#pragma once

#include <string>

#include "core/data/local_db.h"

namespace marovi {

// INSERT ... ON CONFLICT(id) DO UPDATE SET every named column but `id`. `table` and the keys of
// `record` are trusted names from the code, never from input; null values are written as NULL.
// Throws the database's error.
void upsertLocal(LocalDb& db, const std::string& table, const Row& record);

}  // namespace marovi
