#include "core/sync/push.h"

#include <algorithm>
#include <map>
#include <vector>

#include "core/base/error.h"
#include "core/base/log.h"

namespace marovi {
namespace {

// One cloud write: a row (or, for deletes, the rows) and the queue entries it stands for.
struct Delivery {
  std::string rowId;
  Json payload;
  std::vector<std::string> entryIds;
};

struct Group {
  std::string table;
  std::string operation;
  std::vector<Delivery> deliveries;
};

bool writesWholeRow(const std::string& operation) {
  return operation == "insert" || operation == "update" || operation == "upsert";
}

// Later payloads of a row win column by column; columns only an older payload named are kept,
// exactly as upserting the payloads one after another would leave the cloud row.
void foldPayload(Json& into, const Json& later) {
  if (!into.is_object() || !later.is_object()) {
    into = later;
    return;
  }
  for (const auto& [column, value] : later.items()) into[column] = value;
}

void removeEntries(LocalDb& db, const std::vector<std::string>& ids) {
  if (ids.empty()) return;
  std::string sql = "DELETE FROM sync_queue WHERE id IN (";
  Params params;
  for (const auto& id : ids) {
    sql += params.empty() ? "?" : ",?";
    params.emplace_back(id);
  }
  db.writeDb(sql + ")", params);
}

// Reads the queue, oldest first, drops undecodable entries and builds the groups.
std::vector<Group> readGroups(LocalDb& db) {
  std::vector<Group> groups;
  std::map<std::string, std::size_t> groupIndex;
  // Where a row's whole-row writes are folded: group and delivery position.
  std::map<std::pair<std::string, std::string>, std::pair<std::size_t, std::size_t>> rowPlace;
  std::vector<std::string> undecodable;

  auto entries = db.queryDb(
      "SELECT id, table_name, row_id, operation, payload FROM sync_queue "
      "ORDER BY created_at, rowid");
  for (const auto& entry : entries) {
    std::string id = entry["id"].get<std::string>();
    auto payload = Json::parse(
        entry["payload"].is_string() ? entry["payload"].get<std::string>() : std::string(), nullptr,
        false);
    if (payload.is_discarded()) {
      undecodable.push_back(id);
      continue;
    }
    std::string table =
        entry["table_name"].is_string() ? entry["table_name"].get<std::string>() : "";
    std::string rowId = entry["row_id"].is_string() ? entry["row_id"].get<std::string>() : "";
    std::string operation =
        entry["operation"].is_string() ? entry["operation"].get<std::string>() : "";

    auto key = std::make_pair(table, rowId);
    if (writesWholeRow(operation)) {
      if (auto found = rowPlace.find(key); found != rowPlace.end()) {
        Delivery& delivery = groups[found->second.first].deliveries[found->second.second];
        foldPayload(delivery.payload, payload);
        delivery.entryIds.push_back(id);
        continue;
      }
    }
    std::string groupKey = table + ":" + operation;
    auto [slot, isNew] = groupIndex.try_emplace(groupKey, groups.size());
    if (isNew) groups.push_back({table, operation, {}});
    Group& group = groups[slot->second];
    if (!writesWholeRow(operation)) {
      // Deletes and unknown words: one delivery per row within the group.
      auto same = std::find_if(group.deliveries.begin(), group.deliveries.end(),
                               [&](const Delivery& d) { return d.rowId == rowId; });
      if (same != group.deliveries.end()) {
        same->payload = payload;
        same->entryIds.push_back(id);
        continue;
      }
    } else {
      rowPlace[key] = {slot->second, group.deliveries.size()};
    }
    group.deliveries.push_back({rowId, payload, {id}});
  }
  if (!undecodable.empty()) {
    logger().warn("Dropping {} queued change(s) whose payload is not valid JSON",
                  undecodable.size());
    removeEntries(db, undecodable);
  }
  return groups;
}

}  // namespace

PushResult QueuePusher::pushQueue() {
  std::lock_guard lock(pushMutex_);
  return pushLocked();
}

PushResult QueuePusher::pushLocked() {
  PushResult result;
  if (!cloud_.linked()) return result;
  auto groups = readGroups(db_);
  CloudClient& client = cloud_.cloudClient();

  for (const Group& group : groups) {
    if (group.operation == "delete") {
      std::vector<std::string> rowIds;
      std::vector<std::string> entryIds;
      for (const auto& delivery : group.deliveries) {
        rowIds.push_back(delivery.rowId);
        entryIds.insert(entryIds.end(), delivery.entryIds.begin(), delivery.entryIds.end());
      }
      try {
        client.execute(RestQuery(group.table).remove().in("id", rowIds));
      } catch (const std::exception& e) {
        logger().warn("Push of {} deletes from {} failed: {}", entryIds.size(), group.table,
                      e.what());
        result.failed += static_cast<int>(entryIds.size());
        continue;
      }
      removeEntries(db_, entryIds);
      result.uploaded += static_cast<int>(entryIds.size());
    } else if (writesWholeRow(group.operation)) {
      for (const auto& delivery : group.deliveries) {
        try {
          client.execute(RestQuery(group.table).upsert(delivery.payload));
        } catch (const std::exception& e) {
          logger().warn("Push of {} row {} failed: {}", group.table, delivery.rowId, e.what());
          ++result.failed;
          continue;
        }
        removeEntries(db_, delivery.entryIds);
        if (group.table == "sales") {
          db_.writeDb("UPDATE sales SET synced = 1 WHERE id = ?", {delivery.rowId});
        }
        ++result.uploaded;
      }
    } else {
      logger().warn("Queued {} change(s) of {} have the unknown operation \"{}\"",
                    group.deliveries.size(), group.table, group.operation);
      result.failed += static_cast<int>(group.deliveries.size());
    }
  }
  if (result.uploaded > 0) {
    settings_.setSetting("last_synced_at", isoFromEpochMs(clock_.nowMs()));
  }
  return result;
}

}  // namespace marovi
