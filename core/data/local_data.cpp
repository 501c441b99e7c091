/*
 * Empties the key-value store, then rebuilds the database and logs the result.
 */
#include "core/data/local_data.h"

#include "core/base/log.h"

namespace marovi {

void clearAllLocalData(LocalDb& db, KvStore& kv) {
  kv.clear();
  db.resetDb();
  logger().info("All local data cleared");
}

}  // namespace marovi
