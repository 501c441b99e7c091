// Dashboard — the figures of the home screen, computed from the local database with aggregates
// over every sale and batch of the branch (never a sample of recent rows), and the branch summary
// read from the cloud.
//
// "Today" is the device's local calendar day: the page passes its offset from UTC in minutes
// (positive east of Greenwich). The chart's seven days are UTC dates, the last one today's UTC
// date; a sale belongs to the day its `created_at` text begins with.
//
// Reads never fail: a failed read gives zeros. Thread-safe, as LocalDb and CloudSession are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/base/clock.h"
#include "core/data/local_db.h"
#include "core/data/settings_store.h"
#include "core/sync/cloud_session.h"

namespace marovi {

// The dashboard's fixed limits: a product with 10 units or fewer in the branch is low; a batch in
// stock that expires within 30 days (or has expired) is expiring soon.
inline constexpr std::int64_t kDashboardLowStockUnits = 10;
inline constexpr std::int64_t kDashboardExpiryHorizonDays = 30;

inline constexpr const char* kBranchOfflineMessage = "Offline — showing local branch data.";
inline constexpr const char* kNoBranchMessage = "This POS is not linked to a branch.";
inline constexpr const char* kNoAccountMessage = "No linked account found on this device.";

// {todayRevenue, todaySales, pendingSync, lowStock, chartData: [{label "MM-DD", value}] x 7,
// oldest first}: all of today's sales, every sale still waiting for the cloud (`synced` 0), the
// products whose batches in the branch add up to the low-stock limit or less.
nlohmann::json salesAndStockFigures(LocalDb& db, Clock& clock, const std::string& branchId,
                                    int utcOffsetMinutes);

// The branch's batches with a quantity above 0 whose expiry date (midnight UTC) is no later than
// the horizon from now; expired ones included, batches without a valid date not.
std::int64_t expiringSoonCount(LocalDb& db, Clock& clock, const std::string& branchId);

// {branchId, branchName, branchCount, error}: the number of branches of the pharmacy account and
// this branch's name from the cloud. Never throws: without a link, branch id or account id, or on
// a cloud error, the count is 1 (none without a branch id), the name the stored centre name, and
// `error` says why.
nlohmann::json fetchBranchSummary(SettingsStore& settings, CloudSession& cloud);

}  // namespace marovi
