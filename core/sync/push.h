// QueuePusher — delivers the outbound change queue (`sync_queue`) to the cloud tables and removes
// every entry the cloud accepted.
//
// Entries go by group (table and operation, in the order of each group's first entry). Each row
// ends as its newest entry says, and all its entries leave the queue with that one delivery:
// - newest entry a delete: the row is deleted (at the place of that delete), and no older write
//   of it is sent;
// - newest entry an insert, update or upsert (all of which upsert a full row): the writes made
//   after the row's last delete are folded into one upsert — the columns of all their payloads,
//   later values winning — sent at the place of the first of them.
// - "patch" entries set only the columns their payload names on the cloud row with that id (an
//   update, for tables where the device may change some columns of a row but never writes it
//   whole); a row's patches fold into one, later values winning.
// The cloud therefore never ends with an older state of a row after a newer one. A delete group
// goes in as few cloud deletes as keep each request's URL within kMaxDeleteUrlBytes. Entries
// made while a push runs wait for the next push.
//
// The rows of a group go in bulk upserts of up to kPushChunkRows rows naming the same columns.
// The cloud takes or refuses a bulk body whole; a refused body is sent again row by row, so
// exactly the refused rows' entries stay queued. A body that got no answer stays queued whole.
//
// `pushQueue` never throws for a cloud error: each refused or unsent entry is counted in `failed`
// and stays queued. An undecodable payload is dropped; an unknown operation word is counted as
// failed on every push and kept. A delivered sale gets `synced` = 1 locally; when anything was
// delivered, the setting `last_synced_at` records the time. Not linked: 0 and 0, nothing written.
// Local database errors are thrown.
//
// Thread safety: any thread; pushes never overlap — a second push waits for the first to finish
// and then reads the queue afresh.
#pragma once

#include <cstddef>
#include <mutex>

#include "core/base/clock.h"
#include "core/data/local_db.h"
#include "core/data/settings_store.h"
#include "core/sync/cloud_session.h"

namespace marovi {

// Rows per bulk upsert.
inline constexpr std::size_t kPushChunkRows = 500;
// Longest URL of one delete request: servers and proxies commonly refuse request lines past 8 KB.
inline constexpr std::size_t kMaxDeleteUrlBytes = 4096;

struct PushResult {
  int uploaded = 0;
  int failed = 0;
};

class QueuePusher {
 public:
  QueuePusher(LocalDb& db, SettingsStore& settings, CloudSession& cloud, Clock& clock)
      : db_(db), settings_(settings), cloud_(cloud), clock_(clock) {}

  PushResult pushQueue();

 private:
  PushResult pushLocked();

  LocalDb& db_;
  SettingsStore& settings_;
  CloudSession& cloud_;
  Clock& clock_;
  std::mutex pushMutex_;  // held for a whole push
};

}  // namespace marovi
