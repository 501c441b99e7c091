// Clearing every piece of local data at once ("Clear All Data"): the database starts afresh with
// a new schema and first-run branch identifier, and the key-value store (cloud session, operator
// session, language) is emptied. Throws marovi::Error when a file cannot be removed.
#pragma once

#include "core/data/kv_store.h"
#include "core/data/local_db.h"

namespace marovi {

void clearAllLocalData(LocalDb& db, KvStore& kv);

}  // namespace marovi
