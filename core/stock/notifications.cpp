#include "core/stock/notifications.h"

#include "core/base/json_fields.h"

namespace marovi {

nlohmann::json notificationFromCloud(const nlohmann::json& cloudRow) {
  nlohmann::json record = nlohmann::json::object();
  for (const char* column : {"id", "kind", "title", "body", "route", "action", "created_at"}) {
    record[column] = valueOrNull(cloudRow, column);
  }
  record["admin_only"] = flagOf(cloudRow, "admin_only");
  record["read"] = flagOf(cloudRow, "read");
  return record;
}

}  // namespace marovi
