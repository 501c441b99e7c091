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

using Chunk = std::vector<const Delivery*>;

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

// Statements of one id list stay well below SQLite's limit on parameters.
constexpr std::size_t kIdsPerStatement = 500;

// Runs `sqlHead` + "(?,?,...)" for the ids, in slices of kIdsPerStatement.
void writeForIds(LocalDb& db, const std::string& sqlHead, const std::vector<std::string>& ids) {
  for (std::size_t start = 0; start < ids.size(); start += kIdsPerStatement) {
    std::string sql = sqlHead + "(";
    Params params;
    for (std::size_t i = start; i < std::min(ids.size(), start + kIdsPerStatement); ++i) {
      sql += params.empty() ? "?" : ",?";
      params.emplace_back(ids[i]);
    }
    db.writeDb(sql + ")", params);
  }
}

void removeEntries(LocalDb& db, const std::vector<std::string>& ids) {
  writeForIds(db, "DELETE FROM sync_queue WHERE id IN ", ids);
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

// Deliveries of one group that go in one bulk upsert. The cloud wants every object of a bulk body
// to name the same columns (and a column one object left out must not become null for the row),
// so rows are grouped by their column set, in the order of each set's first row, at most
// kPushChunkRows to a body.
std::vector<Chunk> bulkChunks(const Group& group) {
  std::vector<Chunk> chunks;
  std::map<std::string, std::size_t> filling;  // column set -> the chunk being filled
  for (const auto& delivery : group.deliveries) {
    if (!delivery.payload.is_object()) {
      chunks.push_back({&delivery});
      continue;
    }
    std::string columns;
    for (const auto& item : delivery.payload.items()) columns += item.key() + '\n';
    auto found = filling.find(columns);
    if (found == filling.end() || chunks[found->second].size() == kPushChunkRows) {
      filling[columns] = chunks.size();
      chunks.emplace_back();
    }
    chunks[filling[columns]].push_back(&delivery);
  }
  return chunks;
}

// Removes the delivered rows' entries and marks delivered sales, as one local transaction.
void markDelivered(LocalDb& db, const std::string& table, const Chunk& chunk) {
  std::vector<std::string> entryIds, rowIds;
  for (const Delivery* delivery : chunk) {
    entryIds.insert(entryIds.end(), delivery->entryIds.begin(), delivery->entryIds.end());
    rowIds.push_back(delivery->rowId);
  }
  db.runUnit([&] {
    removeEntries(db, entryIds);
    if (table == "sales") writeForIds(db, "UPDATE sales SET synced = 1 WHERE id IN ", rowIds);
  });
}

// One bulk upsert of the chunk. When the cloud refuses it (one bad row refuses the whole body),
// the rows go one by one so that exactly the refused ones stay queued; when no answer came at
// all, they stay queued without trying each.
void upsertChunk(CloudClient& client, LocalDb& db, const std::string& table, const Chunk& chunk,
                 PushResult& result) {
  if (chunk.size() > 1) {
    Json rows = Json::array();
    for (const Delivery* delivery : chunk) rows.push_back(delivery->payload);
    bool accepted = false;
    try {
      client.execute(RestQuery(table).upsert(std::move(rows)));
      accepted = true;
    } catch (const std::exception& e) {
      auto* cloudError = dynamic_cast<const Error*>(&e);
      if (!cloudError || cloudError->status() == 0) {
        logger().warn("Push of {} rows of {} failed: {}", chunk.size(), table, e.what());
        result.failed += static_cast<int>(chunk.size());
        return;
      }
      logger().warn("Push of {} rows of {} refused ({}); sending them one by one", chunk.size(),
                    table, e.what());
    }
    if (accepted) {
      markDelivered(db, table, chunk);
      result.uploaded += static_cast<int>(chunk.size());
      return;
    }
  }
  for (const Delivery* delivery : chunk) {
    try {
      client.execute(RestQuery(table).upsert(delivery->payload));
    } catch (const std::exception& e) {
      logger().warn("Push of {} row {} failed: {}", table, delivery->rowId, e.what());
      ++result.failed;
      continue;
    }
    markDelivered(db, table, {delivery});
    ++result.uploaded;
  }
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
      for (const auto& chunk : bulkChunks(group)) {
        upsertChunk(client, db_, group.table, chunk, result);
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
