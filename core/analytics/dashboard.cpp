/*
 * Computes the home screen's figures from the local database and the branch summary from the
 * cloud. salesAndStockFigures runs three aggregate queries (today's sales, unsynced sales,
 * low-stock products) plus chartData's per-day sums. Through firstRow, integerOf and numberOf, an
 * empty or non-numeric result reads as zero. "Today" is bounded by the caller's UTC offset, while
 * the chart and the expiry filter compare the UTC date prefix of the stored ISO texts.
 * fetchBranchSummary falls back to the locally stored name when the branch id, the link, the
 * account id or the cloud read is missing.
 */
#include "core/analytics/dashboard.h"

#include <exception>
#include <map>

#include "core/base/log.h"
#include "core/stock/catalogue.h"
#include "core/sync/rest_query.h"

namespace marovi {
namespace {

using Json = nlohmann::json;

constexpr std::int64_t kDayMs = 24 * 60 * 60 * 1000;
constexpr int kChartDays = 7;

// Rounds toward minus infinity, unlike /, so an instant before a day boundary lands in the earlier
// day: floorDiv(-1, kDayMs) is -1 where -1 / kDayMs is 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The first ten characters of the ISO text, "YYYY-MM-DD" in UTC.
std::string utcDate(std::int64_t epochMs) { return isoFromEpochMs(epochMs).substr(0, 10); }

// The first row of an aggregate query, or an empty row when the read failed.
Row firstRow(LocalDb& db, const std::string& sql, const Params& params) {
  Rows rows = db.queryDb(sql, params);
  return rows.empty() ? Row::object() : rows.front();
}

// An absent or non-numeric column reads as 0, so the empty row from a failed read gives zeros.
std::int64_t integerOf(const Row& row, const char* column) {
  return row.contains(column) && row[column].is_number() ? row[column].get<std::int64_t>() : 0;
}

double numberOf(const Row& row, const char* column) {
  return row.contains(column) && row[column].is_number() ? row[column].get<double>() : 0;
}

// Pre-fills seven UTC dates with 0 so that days without sales still appear. std::map orders them
// as texts, which for YYYY-MM-DD is chronological: at 2025-01-10T22:30Z the keys run from
// 2025-01-04 to 2025-01-10.
Json chartData(LocalDb& db, Clock& clock, const std::string& branchId) {
  std::int64_t now = clock.nowMs();
  std::map<std::string, double> revenueByDay;
  for (int daysAgo = kChartDays - 1; daysAgo >= 0; --daysAgo) {
    revenueByDay[utcDate(now - daysAgo * kDayMs)] = 0;
  }
  // Stored times begin with their UTC date, so a range of texts is a range of days.
  std::string first = revenueByDay.begin()->first;
  // The exclusive upper bound is tomorrow's date, so any time stamped today, such as
  // "2025-01-10T23:59...", sorts below "2025-01-11".
  std::string afterLast = utcDate(now + kDayMs);
  Rows days = db.queryDb(
      "SELECT substr(created_at, 1, 10) AS day, COALESCE(SUM(total), 0) AS revenue FROM sales "
      "WHERE branch_id = ? AND created_at >= ? AND created_at < ? GROUP BY day",
      {branchId, first, afterLast});
  for (const Row& day : days) {
    auto bucket = revenueByDay.find(day.value("day", ""));
    // Only dates already in the map are filled, so a row outside the seven days cannot add a
    // point.
    if (bucket != revenueByDay.end()) bucket->second = numberOf(day, "revenue");
  }
  Json points = Json::array();
  for (const auto& [date, revenue] : revenueByDay) {
    // The label drops the year: "2025-01-04" becomes "01-04".
    points.push_back({{"label", date.substr(5)}, {"value", revenue}});
  }
  return points;
}

}  // namespace

Json salesAndStockFigures(LocalDb& db, Clock& clock, const std::string& branchId,
                          int utcOffsetMinutes) {
  std::int64_t offsetMs = std::int64_t{utcOffsetMinutes} * 60 * 1000;
  // Shifts now into local time, floors to local midnight, then shifts back. With offset 180 at
  // 2025-01-10T22:30Z, local time is 01:30 on Jan 11, so todayStart is 2025-01-10T21:00Z and today
  // ends at 2025-01-11T21:00Z.
  std::int64_t todayStart = floorDiv(clock.nowMs() + offsetMs, kDayMs) * kDayMs - offsetMs;
  Row today = firstRow(db,
                       "SELECT COUNT(*) AS sales, COALESCE(SUM(total), 0) AS revenue FROM sales "
                       "WHERE branch_id = ? AND created_at >= ? AND created_at < ?",
                       {branchId, isoFromEpochMs(todayStart), isoFromEpochMs(todayStart + kDayMs)});
  Row pending = firstRow(
      db, "SELECT COUNT(*) AS count FROM sales WHERE branch_id = ? AND synced = 0", {branchId});
  // A product counts once it has a batch in the branch, even an empty one.
  Row low = firstRow(db,
                     "SELECT COUNT(*) AS count FROM (SELECT product_id FROM batches "
                     "WHERE branch_id = ? GROUP BY product_id "
                     "HAVING COALESCE(SUM(quantity), 0) <= ?)",
                     {branchId, kDashboardLowStockUnits});
  return {{"todayRevenue", numberOf(today, "revenue")},
          {"todaySales", integerOf(today, "sales")},
          {"pendingSync", integerOf(pending, "count")},
          {"lowStock", integerOf(low, "count")},
          {"chartData", chartData(db, clock, branchId)}};
}

std::int64_t expiringSoonCount(LocalDb& db, Clock& clock, const std::string& branchId) {
  // The horizon is an instant, for example 2025-06-01T12:00Z plus 30 days gives 2025-07-01T12:00Z.
  // The SQL keeps stored dates up to the text "2025-07-01".
  std::int64_t horizon = clock.nowMs() + kDashboardExpiryHorizonDays * kDayMs;
  // The text comparison narrows the rows; the catalogue's reading of the date decides.
  Rows candidates = db.queryDb(
      "SELECT expiry_date FROM batches WHERE branch_id = ? AND quantity > 0 "
      "AND expiry_date IS NOT NULL AND expiry_date <= ?",
      {branchId, utcDate(horizon)});
  std::int64_t count = 0;
  for (const Row& batch : candidates) {
    // A text that is not a date yields no instant and is skipped. "01/07/2025" passes the SQL text
    // filter, since "0" sorts before "2", and is dropped only here.
    auto instant = expiryInstantMs(batch["expiry_date"]);
    if (instant && *instant <= horizon) ++count;
  }
  return count;
}

Json fetchBranchSummary(SettingsStore& settings, CloudSession& cloud) {
  auto branchId = settings.branchId();
  auto centreName = settings.getText("centre_name");
  Json localName = centreName ? Json(*centreName) : Json(nullptr);
  // The fallback answer keeps the local branch id and centre name. The count is null without a
  // branch id and 1 otherwise.
  auto local = [&](Json count, const std::string& error) {
    return Json{{"branchId", branchId ? Json(*branchId) : Json(nullptr)},
                {"branchName", localName},
                {"branchCount", count},
                {"error", error}};
  };
  if (!branchId) return local(nullptr, kNoBranchMessage);
  if (!cloud.linked()) return local(1, kBranchOfflineMessage);
  auto accountId = settings.getText("account_id");
  if (!accountId) return local(1, kNoAccountMessage);
  try {
    Json rows = cloud.cloudClient().execute(
        RestQuery("branches").select("id,name").eq("account_id", *accountId));
    // A non-array answer is read as no branches.
    if (!rows.is_array()) rows = Json::array();
    Json name = localName;
    for (const Json& row : rows) {
      // The cloud name replaces the local one only when this branch's id appears among the rows;
      // the count covers all rows either way.
      if (row.value("id", Json()) == Json(*branchId) && row.contains("name")) name = row["name"];
    }
    return {{"branchId", *branchId},
            {"branchName", name},
            {"branchCount", rows.size()},
            {"error", nullptr}};
  } catch (const std::exception& failure) {
    // Any exception from the cloud read becomes the error text with a count of 1, so the function
    // does not throw.
    return local(1, failure.what());
  }
}

}  // namespace marovi
