// Pull and merge — brings the cloud's state of the branch into the local database: catalogue
// products and the branch's batches and supplier orders changed since their table's watermark,
// the branch's whole staff list, the lines of the changed orders and the account's 100 newest
// notifications. Local rows are matched by `id` and overwritten column by column, except rows
// with a change still in the outbound queue: the device's own state of those wins until the push
// has delivered it (the cloud's copy is then read again, as it carries a newer `updated_at`).
// Only operators the cloud no longer lists (and that have no queued change) are ever deleted.
//
// Every read pages through the cloud's answer, ordered by `updated_at` then `id`, so a project
// that cuts answers at N rows still yields every row. Products, batches and orders each have a
// watermark of their own, taken from their own read: the newest `updated_at` it returned (the
// cloud's clock, never the device's), less a margin so rows written by cloud transactions still
// open during the read are read again. So an incremental pull ends with the same local rows as a
// full pull, however long another table's read took.
//
// The merge runs in transactions of at most kMergeChunkRows rows so other work runs between them;
// a failure keeps what earlier transactions merged.
//
// Thread safety: any thread; the four main reads run on threads of their own.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/data/local_db.h"
#include "core/data/settings_store.h"
#include "core/sync/cloud_session.h"

namespace marovi {

inline constexpr const char* kNotLinkedMessage = "Not linked to Supabase — please sign in again.";
// Rows merged per local transaction.
inline constexpr std::size_t kMergeChunkRows = 500;

struct PullResult {
  // Products, batches, operators, orders and notifications read (order lines not counted).
  int pulled = 0;
  // Per watermarked table ("products", "batches", "orders"): the watermark to store once the
  // cycle completes. A table whose read brought no newer mark is absent.
  std::map<std::string, std::string> nextWatermarks;
};

// Reads the branch's changes since its watermark and merges them. Throws the cloud's error (the
// first in the order products, batches, operators, orders) with nothing merged when a main read
// fails, or the database's error when a merge write fails.
PullResult pullAndMerge(CloudSession& cloud, LocalDb& db, SettingsStore& settings,
                        const std::string& branchId, const std::string& accountId);

// Reads the branch's operators from the cloud and reconciles them. Throws kNotLinkedMessage when
// not linked, or the cloud's error.
void pullOperators(CloudSession& cloud, LocalDb& db, const std::string& branchId);

}  // namespace marovi
