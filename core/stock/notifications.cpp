/*
 * Turns cloud notification rows into local records and lists the newest ones the reader may see.
 * It also marks one read, writing the row and a queued "patch" for the cloud. Reads and the mark
 * all go through LocalDb, the mark inside one runUnit call.
 */
#include "core/stock/notifications.h"

#include "core/base/json_fields.h"
#include "core/data/sync_queue.h"

namespace marovi {

// The seven text columns go through valueOrNull and the two flags through flagOf, so every record
// has the same keys whatever the cloud sent.
nlohmann::json notificationFromCloud(const nlohmann::json& cloudRow) {
  nlohmann::json record = nlohmann::json::object();
  for (const char* column : {"id", "kind", "title", "body", "route", "action", "created_at"}) {
    record[column] = valueOrNull(cloudRow, column);
  }
  record["admin_only"] = flagOf(cloudRow, "admin_only");
  record["read"] = flagOf(cloudRow, "read");
  return record;
}

Rows listNotifications(LocalDb& db, bool forAdministrator) {
  // The newest ones are chosen first and filtered after, so an operator sees the visible part of
  // the same 50 an administrator sees.
  Rows visible;
  for (Row& row : db.queryDb("SELECT id, kind, title, body, route, action, admin_only, read, "
                             "created_at FROM notifications ORDER BY created_at DESC LIMIT ?",
                             {kListedNotifications})) {
    if (forAdministrator || flagOf(row, "admin_only") == 0) visible.push_back(std::move(row));
  }
  return visible;
}

bool markNotificationRead(LocalDb& db, Clock& clock, const std::string& id, bool forAdministrator) {
  bool marked = false;
  // The lookup, the row update and the queue entry run in one runUnit call, so the check and the
  // writes see the same row.
  db.runUnit([&] {
    Rows found = db.queryDb("SELECT admin_only, read FROM notifications WHERE id = ?", {id});
    // An already-read row returns before writing, so a repeated mark never queues a second patch.
    if (found.empty() || flagOf(found[0], "read") == 1) return;
    if (!forAdministrator && flagOf(found[0], "admin_only") == 1) return;
    db.writeDb("UPDATE notifications SET read = 1 WHERE id = ?", {id});
    enqueue(db, clock, "notifications", id, "patch", {{"read", true}});
    // Set last, so true means both the update and the queue entry ran.
    marked = true;
  });
  return marked;
}

}  // namespace marovi
