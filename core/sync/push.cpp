#include "core/sync/push.h"

#include <algorithm>
#include <map>
#include <optional>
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

struct Entry {
  std::string id;
  std::string table;
  std::string rowId;
  std::string operation;
  Json payload;
};

// Reads the queue, oldest first, and drops entries whose payload is not valid JSON.
std::vector<Entry> readEntries(LocalDb& db) {
  std::vector<Entry> entries;
  std::vector<std::string> undecodable;
  auto text = [](const Row& row, const char* column) {
    return row[column].is_string() ? row[column].get<std::string>() : std::string();
  };
  for (const auto& row : db.queryDb("SELECT id, table_name, row_id, operation, payload "
                                    "FROM sync_queue ORDER BY created_at, rowid")) {
    auto payload = Json::parse(text(row, "payload"), nullptr, false);
    if (payload.is_discarded()) {
      undecodable.push_back(text(row, "id"));
      continue;
    }
    entries.push_back({text(row, "id"), text(row, "table_name"), text(row, "row_id"),
                       text(row, "operation"), std::move(payload)});
  }
  if (!undecodable.empty()) {
    logger().warn("Dropping {} queued change(s) whose payload is not valid JSON",
                  undecodable.size());
    removeEntries(db, undecodable);
  }
  return entries;
}

// Builds the groups. Each row's deletes and whole-row writes become one delivery of the row's
// newest operation: a delete (standing at the place of that delete), or one upsert of the writes
// made after the row's last delete (standing at the place of the first of them). Every older
// entry of the row leaves the queue with that delivery. Patches (and unknown operation words)
// keep one delivery per row within their own group, their payloads folded.
std::vector<Group> buildGroups(const std::vector<Entry>& entries) {
  struct RowPlan {
    std::vector<std::size_t> members;  // deletes and whole-row writes, in queue order
    std::optional<std::size_t> lastDelete;
    std::size_t anchor = 0;  // the member at whose place the delivery stands
  };
  std::map<std::pair<std::string, std::string>, RowPlan> plans;
  auto isDelete = [&](std::size_t i) { return entries[i].operation == "delete"; };
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!isDelete(i) && !writesWholeRow(entries[i].operation)) continue;
    RowPlan& plan = plans[{entries[i].table, entries[i].rowId}];
    plan.members.push_back(i);
    if (isDelete(i)) plan.lastDelete = i;
  }
  for (auto& [row, plan] : plans) {
    if (isDelete(plan.members.back())) {
      plan.anchor = plan.members.back();
    } else {
      plan.anchor = *std::find_if(plan.members.begin(), plan.members.end(), [&](std::size_t i) {
        return !plan.lastDelete || i > *plan.lastDelete;
      });
    }
  }

  std::vector<Group> groups;
  std::map<std::string, std::size_t> groupIndex;
  auto groupFor = [&](const Entry& entry) -> Group& {
    auto [slot, isNew] = groupIndex.try_emplace(entry.table + ":" + entry.operation, groups.size());
    if (isNew) groups.push_back({entry.table, entry.operation, {}});
    return groups[slot->second];
  };
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& entry = entries[i];
    if (!isDelete(i) && !writesWholeRow(entry.operation)) {
      Group& group = groupFor(entry);
      auto same = std::find_if(group.deliveries.begin(), group.deliveries.end(),
                               [&](const Delivery& d) { return d.rowId == entry.rowId; });
      if (same != group.deliveries.end()) {
        foldPayload(same->payload, entry.payload);
        same->entryIds.push_back(entry.id);
      } else {
        group.deliveries.push_back({entry.rowId, entry.payload, {entry.id}});
      }
      continue;
    }
    const RowPlan& plan = plans.at({entry.table, entry.rowId});
    if (i != plan.anchor) continue;
    Delivery delivery{entry.rowId, isDelete(i) ? entry.payload : Json(), {}};
    for (std::size_t member : plan.members) {
      delivery.entryIds.push_back(entries[member].id);
      bool afterLastDelete = !plan.lastDelete || member > *plan.lastDelete;
      if (!isDelete(i) && afterLastDelete) foldPayload(delivery.payload, entries[member].payload);
    }
    groupFor(entry).deliveries.push_back(std::move(delivery));
  }
  return groups;
}

RestQuery deleteQuery(const std::string& table, const Chunk& chunk) {
  std::vector<std::string> rowIds;
  for (const Delivery* delivery : chunk) rowIds.push_back(delivery->rowId);
  return RestQuery(table).remove().in("id", rowIds);
}

// Deliveries of a delete group split so that no request's URL grows past kMaxDeleteUrlBytes
// (a row id too long to share a request goes alone).
std::vector<Chunk> deleteChunks(const std::string& baseUrl, const Group& group) {
  std::vector<Chunk> chunks;
  for (const auto& delivery : group.deliveries) {
    if (!chunks.empty()) {
      Chunk grown = chunks.back();
      grown.push_back(&delivery);
      if (deleteQuery(group.table, grown).toRequest(baseUrl).url.size() <= kMaxDeleteUrlBytes) {
        chunks.back() = std::move(grown);
        continue;
      }
    }
    chunks.push_back({&delivery});
  }
  return chunks;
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
    bool refused = false;
    std::string failure;
    try {
      client.execute(RestQuery(table).upsert(std::move(rows)));
      accepted = true;
    } catch (const Error& e) {
      refused = e.kind() == ErrorKind::Refused;
      failure = e.what();
    } catch (const std::exception& e) {
      failure = e.what();
    }
    if (!accepted && !refused) {
      logger().warn("Push of {} rows of {} failed: {}", chunk.size(), table, failure);
      result.failed += static_cast<int>(chunk.size());
      return;
    }
    if (refused) {
      logger().warn("Push of {} rows of {} refused ({}); sending them one by one", chunk.size(),
                    table, failure);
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

// Sets the payload's columns on the cloud row with that id. A row the cloud no longer has (or no
// longer shows this account) matches nothing, which is no failure: there is nothing left to set.
void patchRow(CloudClient& client, LocalDb& db, const std::string& table, const Delivery& delivery,
              PushResult& result) {
  try {
    client.execute(RestQuery(table).update(delivery.payload, false).eq("id", delivery.rowId));
  } catch (const std::exception& e) {
    logger().warn("Push of {} row {} failed: {}", table, delivery.rowId, e.what());
    result.failed += static_cast<int>(delivery.entryIds.size());
    return;
  }
  markDelivered(db, table, {&delivery});
  result.uploaded += static_cast<int>(delivery.entryIds.size());
}

void deleteChunk(CloudClient& client, LocalDb& db, const std::string& table, const Chunk& chunk,
                 PushResult& result) {
  std::size_t entries = 0;
  for (const Delivery* delivery : chunk) entries += delivery->entryIds.size();
  try {
    client.execute(deleteQuery(table, chunk));
  } catch (const std::exception& e) {
    logger().warn("Push of {} deletes from {} failed: {}", entries, table, e.what());
    result.failed += static_cast<int>(entries);
    return;
  }
  markDelivered(db, table, chunk);
  result.uploaded += static_cast<int>(entries);
}

}  // namespace

PushResult QueuePusher::pushQueue() {
  std::lock_guard lock(pushMutex_);
  return pushLocked();
}

PushResult QueuePusher::pushLocked() {
  PushResult result;
  if (!cloud_.linked()) return result;
  auto groups = buildGroups(readEntries(db_));
  CloudClient& client = cloud_.cloudClient();

  for (const Group& group : groups) {
    if (group.operation == "delete") {
      for (const auto& chunk : deleteChunks(client.config().url, group)) {
        deleteChunk(client, db_, group.table, chunk, result);
      }
    } else if (writesWholeRow(group.operation)) {
      for (const auto& chunk : bulkChunks(group)) {
        upsertChunk(client, db_, group.table, chunk, result);
      }
    } else if (group.operation == "patch") {
      for (const auto& delivery : group.deliveries)
        patchRow(client, db_, group.table, delivery, result);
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
