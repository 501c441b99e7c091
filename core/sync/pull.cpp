#include "core/sync/pull.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <future>
#include <map>
#include <set>

#include "core/base/error.h"
#include "core/base/log.h"

namespace marovi {
namespace {

// Rows asked for per request; a project may answer fewer (its own cap), which paging absorbs.
constexpr int kPageRows = 1000;
constexpr std::size_t kOrderIdsPerRead = 100;
constexpr int kNotificationRows = 100;
// The reads that fetch only rows changed since a mark, each table by its own mark.
constexpr const char* kWatermarkedTables[] = {"products", "batches", "orders"};
// Rows stamped by a cloud transaction that was still open while we read carry that
// transaction's start time, which can lie before the newest time we saw: read that span again.
constexpr std::int64_t kWatermarkMarginMs = 60000;

constexpr const char* kOrderColumns =
    "id,order_reference,currency,status,note,placed_at,supplier_approved_at,confirmed_at,"
    "shipped_at,delivered_at,cancelled_at,updated_at,accounts!seller_id(name)";

std::string text(const Json& row, const char* column) {
  auto found = row.find(column);
  return found != row.end() && found->is_string() ? found->get<std::string>() : std::string();
}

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
    std::string lastTime = text(answer.back(), "updated_at");
    std::string lastId = text(answer.back(), "id");
    append(rows, std::move(answer));
    while (true) {
      RestQuery sameTime = base;
      Json more = client.execute(
          sameTime.eq("updated_at", lastTime).gt("id", lastId).order("id").limit(kPageRows));
      if (!more.is_array() || more.empty()) break;
      lastId = text(more.back(), "id");
      append(rows, std::move(more));
    }
    since = lastTime;
  }
  return rows;
}

// "2025-01-31T08:05:09.123456+00:00" (or with "Z", or without fraction) as epoch milliseconds.
std::optional<std::int64_t> epochMs(const std::string& stamp) {
  std::tm tm{};
  int consumed = 0;
  if (std::sscanf(stamp.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                  &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &consumed) != 6) {
    return std::nullopt;
  }
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  std::int64_t ms = static_cast<std::int64_t>(timegm(&tm)) * 1000;
  std::size_t at = static_cast<std::size_t>(consumed);
  if (at < stamp.size() && stamp[at] == '.') {
    int digits = 0;
    std::int64_t fraction = 0;
    for (++at; at < stamp.size() && std::isdigit(static_cast<unsigned char>(stamp[at])); ++at) {
      if (digits++ < 3) fraction = fraction * 10 + (stamp[at] - '0');
    }
    while (digits++ < 3) fraction *= 10;
    ms += fraction;
  }
  if (at < stamp.size() && (stamp[at] == '+' || stamp[at] == '-')) {
    int hours = 0, minutes = 0;
    if (std::sscanf(stamp.c_str() + at + 1, "%2d:%2d", &hours, &minutes) >= 1) {
      std::int64_t offset = (hours * 60 + minutes) * 60000LL;
      ms += stamp[at] == '+' ? -offset : offset;
    }
  }
  return ms;
}

// The newest cloud time among the rows, less the margin; none when it does not pass `current`.
// Each table's mark comes from its own read only: another read that ended later may have seen
// times past a row of this table that changed after this read ended.
std::optional<std::string> nextWatermark(const std::string& current,
                                         const std::vector<Json>& rows) {
  std::optional<std::int64_t> newest;
  for (const auto& row : rows) {
    auto ms = epochMs(text(row, "updated_at"));
    if (ms && (!newest || *ms > *newest)) newest = ms;
  }
  if (!newest) return std::nullopt;
  std::int64_t candidate = *newest - kWatermarkMarginMs;
  auto currentMs = epochMs(current);
  if (currentMs && candidate <= *currentMs) return std::nullopt;
  return isoFromEpochMs(candidate);
}

Json valueOr(const Json& row, const char* column, const Json& fallback) {
  auto found = row.find(column);
  return found == row.end() || found->is_null() ? fallback : *found;
}

Json flag(const Json& row, const char* column) {
  auto found = row.find(column);
  return found != row.end() && found->is_boolean() && found->get<bool>() ? 1 : 0;
}

Json asIs(const Json& row, const char* column) { return valueOr(row, column, nullptr); }

Json productRecord(const Json& row) {
  return {{"id", asIs(row, "id")},
          {"generic_name", asIs(row, "generic_name")},
          {"brand_name", valueOr(row, "brand_name", "")},
          {"category", valueOr(row, "category", "")},
          {"formulation", asIs(row, "formulation")},
          {"requires_prescription", flag(row, "requires_prescription")},
          {"barcode", asIs(row, "barcode")},
          {"default_expiry", asIs(row, "default_expiry")},
          {"default_cost_price", asIs(row, "default_cost_price")},
          {"default_sale_price", asIs(row, "default_sale_price")},
          {"updated_at", asIs(row, "updated_at")}};
}

Json batchRecord(const Json& row) {
  return {{"id", asIs(row, "id")},
          {"branch_id", asIs(row, "branch_id")},
          {"product_id", asIs(row, "product_id")},
          {"batch_number", asIs(row, "batch_number")},
          {"quantity", valueOr(row, "quantity", 0)},
          {"cost_price", valueOr(row, "cost_price", 0)},
          {"sale_price", valueOr(row, "sale_price", 0)},
          {"expiry_date", asIs(row, "expiry_date")},
          {"sync_version", valueOr(row, "sync_version", 1)},
          {"updated_at", asIs(row, "updated_at")}};
}

Json operatorRecord(const Json& row) {
  return {{"id", asIs(row, "id")},     {"branch_id", asIs(row, "branch_id")},
          {"name", asIs(row, "name")}, {"pin_hash", asIs(row, "pin_hash")},
          {"role", asIs(row, "role")}, {"created_at", asIs(row, "created_at")}};
}

Json orderRecord(const Json& row) {
  Json seller = valueOr(row, "accounts", Json::object());
  Json record = {{"id", asIs(row, "id")},
                 {"order_reference", asIs(row, "order_reference")},
                 {"supplier_name",
                  seller.is_object() ? valueOr(seller, "name", "Supplier") : Json("Supplier")},
                 {"currency", valueOr(row, "currency", "TZS")},
                 {"status", asIs(row, "status")}};
  for (const char* column : {"note", "placed_at", "supplier_approved_at", "confirmed_at",
                             "shipped_at", "delivered_at", "cancelled_at", "updated_at"}) {
    record[column] = asIs(row, column);
  }
  return record;
}

Json orderLineRecord(const Json& row) {
  Json record = Json::object();
  for (const char* column : {"id", "order_id", "product_name", "quantity", "unit_price"}) {
    record[column] = asIs(row, column);
  }
  return record;
}

Json notificationRecord(const Json& row) {
  Json record = Json::object();
  for (const char* column : {"id", "kind", "title", "body", "route", "action", "created_at"}) {
    record[column] = asIs(row, column);
  }
  record["admin_only"] = flag(row, "admin_only");
  record["read"] = flag(row, "read");
  return record;
}

// Ids of the table's rows with a change still queued: the device's own state of those rows wins
// until the push has delivered it. Read inside the merge's transaction, so a change queued while
// the pull runs is seen, or is written after the merged row.
std::set<std::string> queuedRowIds(LocalDb& db, const std::string& table) {
  std::set<std::string> ids;
  for (const auto& row :
       db.queryDb("SELECT DISTINCT row_id FROM sync_queue WHERE table_name = ?", {table})) {
    ids.insert(text(row, "row_id"));
  }
  return ids;
}

// Merges cloud rows in transactions of bounded size, so other work gets the database between
// them and a long first pull is not one durable commit per row.
void mergeRows(LocalDb& db, const char* table, const std::vector<Json>& rows,
               Json (*toRecord)(const Json&)) {
  for (std::size_t start = 0; start < rows.size(); start += kMergeChunkRows) {
    std::size_t end = std::min(rows.size(), start + kMergeChunkRows);
    db.runUnit([&] {
      auto queued = queuedRowIds(db, table);
      for (std::size_t i = start; i < end; ++i) {
        if (!queued.count(text(rows[i], "id"))) upsertLocal(db, table, toRecord(rows[i]));
      }
    });
  }
}

std::vector<Json> readOrderLines(CloudClient& client, const std::vector<Json>& orders) {
  std::vector<Json> lines;
  try {
    for (std::size_t start = 0; start < orders.size(); start += kOrderIdsPerRead) {
      std::vector<std::string> ids;
      for (std::size_t i = start; i < std::min(orders.size(), start + kOrderIdsPerRead); ++i) {
        ids.push_back(text(orders[i], "id"));
      }
      append(lines,
             Json(readAll(client,
                          RestQuery("order_line_items")
                              .select("id,order_id,product_name,quantity,unit_price,updated_at")
                              .in("order_id", ids),
                          std::nullopt)));
    }
  } catch (const std::exception& e) {
    logger().warn("Order lines could not be read: {}", e.what());
    return {};
  }
  return lines;
}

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

std::vector<Json> readOperators(CloudClient& client, const std::string& branchId) {
  return readAll(client, RestQuery("operators").select("*").eq("branch_id", branchId),
                 std::nullopt);
}

}  // namespace

void upsertLocal(LocalDb& db, const std::string& table, const Json& record) {
  std::string columns, marks, updates;
  Params params;
  for (const auto& [column, value] : record.items()) {
    columns += (params.empty() ? "" : ", ") + column;
    marks += params.empty() ? "?" : ", ?";
    if (column != "id") updates += (updates.empty() ? "" : ", ") + column + " = excluded." + column;
    params.push_back(value);
  }
  std::string sql = "INSERT INTO " + table + " (" + columns + ") VALUES (" + marks +
                    ") ON CONFLICT(id) DO " +
                    (updates.empty() ? "NOTHING" : "UPDATE SET " + updates);
  db.writeDb(sql, params);
}

void reconcileOperators(LocalDb& db, const std::string& branchId,
                        const std::vector<Json>& cloudRows) {
  std::set<std::string> listed;
  for (const auto& row : cloudRows) listed.insert(text(row, "id"));
  db.runUnit([&] {
    auto queued = queuedRowIds(db, "operators");
    for (const auto& row : cloudRows) {
      if (!queued.count(text(row, "id"))) upsertLocal(db, "operators", operatorRecord(row));
    }
    for (const auto& row :
         db.queryDb("SELECT id FROM operators WHERE branch_id = ?", {branchId})) {
      std::string id = text(row, "id");
      if (listed.count(id) || queued.count(id)) continue;
      db.writeDb("DELETE FROM operators WHERE id = ?", {id});
    }
  });
}

void pullOperators(CloudSession& cloud, LocalDb& db, const std::string& branchId) {
  if (!cloud.linked()) throw Error(kNotLinkedMessage);
  reconcileOperators(db, branchId, readOperators(cloud.cloudClient(), branchId));
}

PullResult pullAndMerge(CloudSession& cloud, LocalDb& db, SettingsStore& settings,
                        const std::string& branchId, const std::string& accountId) {
  CloudClient& client = cloud.cloudClient();
  std::map<std::string, std::string> watermarks;
  for (const char* table : kWatermarkedTables) {
    watermarks[table] = settings.pullWatermark(branchId, table);
  }

  auto read = [](auto work) { return std::async(std::launch::async, std::move(work)); };
  auto productsRead = read([&] {
    return readAll(client, RestQuery("products").select("*"), watermarks.at("products"));
  });
  auto batchesRead = read([&] {
    return readAll(client, RestQuery("batches").select("*").eq("branch_id", branchId),
                   watermarks.at("batches"));
  });
  auto operatorsRead = read([&] { return readOperators(client, branchId); });
  auto ordersRead = read([&] {
    return readAll(client,
                   RestQuery("orders").select(kOrderColumns).eq("buyer_branch_id", branchId),
                   watermarks.at("orders"));
  });
  // Every read ends before any error is thrown; the first error in this order wins.
  std::vector<Json> products, batches, operators, orders;
  std::exception_ptr failure;
  auto collect = [&failure](auto& future, std::vector<Json>& into) {
    try {
      into = future.get();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  };
  collect(productsRead, products);
  collect(batchesRead, batches);
  collect(operatorsRead, operators);
  collect(ordersRead, orders);
  if (failure) std::rethrow_exception(failure);

  std::vector<Json> lines = orders.empty() ? std::vector<Json>{} : readOrderLines(client, orders);
  std::vector<Json> notifications = readNotifications(client, accountId);

  mergeRows(db, "products", products, productRecord);
  mergeRows(db, "batches", batches, batchRecord);
  reconcileOperators(db, branchId, operators);
  mergeRows(db, "orders", orders, orderRecord);
  mergeRows(db, "order_line_items", lines, orderLineRecord);
  mergeRows(db, "notifications", notifications, notificationRecord);

  PullResult result;
  result.pulled = static_cast<int>(products.size() + batches.size() + operators.size() +
                                   orders.size() + notifications.size());
  const std::map<std::string, const std::vector<Json>*> watermarkedRows = {
      {"products", &products}, {"batches", &batches}, {"orders", &orders}};
  for (const auto& [table, rows] : watermarkedRows) {
    auto mark = nextWatermark(watermarks.at(table), *rows);
    if (mark) result.nextWatermarks[table] = *mark;
  }
  return result;
}

}  // namespace marovi
