#include "core/sync/pull.h"

#include <algorithm>
#include <functional>
#include <future>

#include "core/app/operators.h"
#include "core/base/error.h"
#include "core/base/json_fields.h"
#include "core/base/log.h"
#include "core/data/row_upsert.h"
#include "core/data/sync_queue.h"
#include "core/stock/catalogue.h"
#include "core/stock/notifications.h"
#include "core/supply/orders.h"

namespace marovi {
namespace {

// Rows asked for per request; a project may answer fewer (its own cap), which paging absorbs.
constexpr int kPageRows = 1000;
constexpr std::size_t kOrderIdsPerRead = 100;
constexpr int kNotificationRows = 100;
// Rows stamped by a cloud transaction that was still open while we read carry that
// transaction's start time, which can lie before the newest time we saw: read that span again.
constexpr std::int64_t kWatermarkMarginMs = 60000;

void append(std::vector<Json>& rows, Json&& page) {
  for (auto& row : page) rows.push_back(std::move(row));
}

// Every row of `base` with `updated_at` later than `since` (all rows without one). Keyset paging
// on (updated_at, id): offsets would skip a row when another row changes between two pages, and
// rows sharing one time (a bulk write stamps them all alike) are paged by id.
std::vector<Json> readAll(CloudClient& client, const RestQuery& base,
                          std::optional<std::string> since) {
  std::vector<Json> rows;
  while (true) {
    RestQuery page = base;
    if (since) page.gt("updated_at", *since);
    Json answer = client.execute(page.order("updated_at").order("id").limit(kPageRows));
    if (!answer.is_array() || answer.empty()) break;
    std::string lastTime = textOf(answer.back(), "updated_at");
    std::string lastId = textOf(answer.back(), "id");
    append(rows, std::move(answer));
    while (true) {
      RestQuery sameTime = base;
      Json more = client.execute(
          sameTime.eq("updated_at", lastTime).gt("id", lastId).order("id").limit(kPageRows));
      if (!more.is_array() || more.empty()) break;
      lastId = textOf(more.back(), "id");
      append(rows, std::move(more));
    }
    since = lastTime;
  }
  return rows;
}

// The newest cloud time among the rows, less the margin; none when it does not pass `current`.
// Each table's mark comes from its own read only: another read that ended later may have seen
// times past a row of this table that changed after this read ended.
std::optional<std::string> nextWatermark(const std::string& current,
                                         const std::vector<Json>& rows) {
  std::optional<std::int64_t> newest;
  for (const auto& row : rows) {
    auto ms = epochMsFromIso(textOf(row, "updated_at"));
    if (ms && (!newest || *ms > *newest)) newest = ms;
  }
  if (!newest) return std::nullopt;
  std::int64_t candidate = *newest - kWatermarkMarginMs;
  auto currentMs = epochMsFromIso(current);
  if (currentMs && candidate <= *currentMs) return std::nullopt;
  return isoFromEpochMs(candidate);
}

using FromCloud = std::function<Json(const Json&)>;

// Merges cloud rows in transactions of bounded size, so other work gets the database between
// them and a long first pull is not one durable commit per row. A row with a change still queued
// is spared: the device's state of it wins until the push has delivered it. The queued ids are
// read inside each transaction, so a change queued while the pull runs is seen.
void mergeRows(LocalDb& db, const std::string& table, const std::vector<Json>& rows,
               const FromCloud& fromCloud) {
  for (std::size_t start = 0; start < rows.size(); start += kMergeChunkRows) {
    std::size_t end = std::min(rows.size(), start + kMergeChunkRows);
    db.runUnit([&] {
      auto queued = queuedRowIds(db, table);
      for (std::size_t i = start; i < end; ++i) {
        if (!queued.count(textOf(rows[i], "id"))) upsertLocal(db, table, fromCloud(rows[i]));
      }
    });
  }
}

// One table the pull reads whole (or from its watermark) and how its rows land locally.
struct PulledTable {
  std::string table;
  RestQuery query;
  bool watermarked;
  std::function<void(LocalDb&, const std::vector<Json>&)> merge;
};

std::vector<PulledTable> pulledTables(const std::string& branchId) {
  auto merged = [](std::string table, FromCloud fromCloud) {
    return [table, fromCloud](LocalDb& db, const std::vector<Json>& rows) {
      mergeRows(db, table, rows, fromCloud);
    };
  };
  return {
      {"products", RestQuery("products").select("*"), true, merged("products", productFromCloud)},
      {"batches", RestQuery("batches").select("*").eq("branch_id", branchId), true,
       merged("batches", batchFromCloud)},
      // The whole staff list every time: operators the cloud no longer lists are removed.
      {"operators", RestQuery("operators").select("*").eq("branch_id", branchId), false,
       [branchId](LocalDb& db, const std::vector<Json>& rows) {
         reconcileOperators(db, branchId, rows);
       }},
      {"orders",
       RestQuery("orders").select(kOrderCloudColumns).eq("buyer_branch_id", branchId), true,
       merged("orders", orderFromCloud)},
  };
}

// The lines of the read orders; a failure is logged and merges none.
std::vector<Json> readOrderLines(CloudClient& client, const std::vector<Json>& orders) {
  std::vector<Json> lines;
  try {
    for (std::size_t start = 0; start < orders.size(); start += kOrderIdsPerRead) {
      std::vector<std::string> ids;
      for (std::size_t i = start; i < std::min(orders.size(), start + kOrderIdsPerRead); ++i) {
        ids.push_back(textOf(orders[i], "id"));
      }
      append(lines, Json(readAll(client,
                                 RestQuery("order_line_items")
                                     .select(kOrderLineCloudColumns)
                                     .in("order_id", ids),
                                 std::nullopt)));
    }
  } catch (const std::exception& e) {
    logger().warn("Order lines could not be read: {}", e.what());
    return {};
  }
  return lines;
}

// The account's newest notifications; a failure is logged and merges none.
std::vector<Json> readNotifications(CloudClient& client, const std::string& accountId) {
  try {
    Json answer = client.execute(RestQuery("notifications")
                                     .select("*")
                                     .eq("account_id", accountId)
                                     .order("created_at", false)
                                     .limit(kNotificationRows));
    if (answer.is_array()) return answer.get<std::vector<Json>>();
  } catch (const std::exception& e) {
    logger().warn("Notifications could not be read: {}", e.what());
  }
  return {};
}

}  // namespace

void pullOperators(CloudSession& cloud, LocalDb& db, const std::string& branchId) {
  if (!cloud.linked()) throw Error(kNotLinkedMessage);
  reconcileOperators(db, branchId,
                     readAll(cloud.cloudClient(),
                             RestQuery("operators").select("*").eq("branch_id", branchId),
                             std::nullopt));
}

PullResult pullAndMerge(CloudSession& cloud, LocalDb& db, SettingsStore& settings,
                        const std::string& branchId, const std::string& accountId) {
  CloudClient& client = cloud.cloudClient();
  const std::vector<PulledTable> tables = pulledTables(branchId);

  // The main reads run together; each watermarked one from its own table's mark.
  std::vector<std::string> marks;
  std::vector<std::future<std::vector<Json>>> reads;
  for (const auto& pulled : tables) {
    std::optional<std::string> since;
    if (pulled.watermarked) since = settings.pullWatermark(branchId, pulled.table);
    marks.push_back(since.value_or(""));
    reads.push_back(std::async(std::launch::async, [&client, &pulled, since] {
      return readAll(client, pulled.query, since);
    }));
  }
  // Every read ends before any error is thrown; the first error in table order wins, and nothing
  // is merged then.
  std::vector<std::vector<Json>> rows(tables.size());
  std::exception_ptr failure;
  for (std::size_t i = 0; i < tables.size(); ++i) {
    try {
      rows[i] = reads[i].get();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);

  PullResult result;
  std::vector<Json> orders;
  for (std::size_t i = 0; i < tables.size(); ++i) {
    tables[i].merge(db, rows[i]);
    result.pulled += static_cast<int>(rows[i].size());
    if (tables[i].watermarked) {
      if (auto mark = nextWatermark(marks[i], rows[i])) result.nextWatermarks[tables[i].table] = *mark;
    }
    if (tables[i].table == "orders") orders = rows[i];
  }

  // Reads that depend on the main ones, or that may fail without failing the pull.
  if (!orders.empty()) {
    mergeRows(db, "order_line_items", readOrderLines(client, orders), orderLineFromCloud);
  }
  std::vector<Json> notifications = readNotifications(client, accountId);
  mergeRows(db, "notifications", notifications, notificationFromCloud);
  result.pulled += static_cast<int>(notifications.size());
  return result;
}

}  // namespace marovi
