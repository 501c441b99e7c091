/*
 * Runs passive checkpoints on a worker thread. The writer's WAL hook (onCommit) sets due_ and
 * signals wake_; run() waits for that and calls checkpoint(), which opens its own connection on
 * first use and keeps it until the thread ends. Commits that arrive during a checkpoint only set
 * the shared flag again, so they collapse into one later checkpoint.
 */
#include "core/data/wal_checkpointer.h"

#include <sqlite3.h>

#include "core/base/log.h"

namespace marovi {

WalCheckpointer::WalCheckpointer(std::filesystem::path file, sqlite3* writer)
    : file_(std::move(file)), writer_(writer) {
  thread_ = std::thread([this] { run(); });
  sqlite3_wal_hook(writer_, &WalCheckpointer::onCommit, this);
}

WalCheckpointer::~WalCheckpointer() {
  // The hook is removed first, so no commit can reach this object while it is being torn down.
  sqlite3_wal_hook(writer_, nullptr, nullptr);
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

int WalCheckpointer::onCommit(void* self, sqlite3*, const char*, int logPages) {
  auto* checkpointer = static_cast<WalCheckpointer*>(self);
  if (logPages >= kCheckpointPages) {
    {
      std::lock_guard lock(checkpointer->mutex_);
      checkpointer->due_ = true;
    }
    checkpointer->wake_.notify_one();
  }
  return SQLITE_OK;
}

void WalCheckpointer::run() {
  sqlite3* own = nullptr;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      // The predicate covers signals sent before the wait began and spurious wake-ups. Stopping is
      // checked first, so a checkpoint that is due at shutdown is dropped.
      wake_.wait(lock, [this] { return due_ || stopping_; });
      if (stopping_) break;
      due_ = false;
    }
    checkpoint(own);
  }
  if (own) sqlite3_close_v2(own);
}

void WalCheckpointer::checkpoint(sqlite3*& own) {
  // A failed open is logged and the handle closed; the open is retried at the next due checkpoint.
  if (!own) {
    int rc = sqlite3_open_v2(file_.c_str(), &own, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
      logger().warn("checkpoint: cannot open the database: {}", sqlite3_errstr(rc));
      sqlite3_close_v2(own);
      own = nullptr;
      return;
    }
    // The main file is synced before the log is reused, as with the writer's own checkpoints.
    sqlite3_exec(own, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  }
  int rc = sqlite3_wal_checkpoint_v2(own, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  // SQLITE_BUSY is not logged; the next commit over the threshold tries again.
  if (rc != SQLITE_OK && rc != SQLITE_BUSY) {
    logger().warn("checkpoint failed: {}", sqlite3_errstr(rc));
  }
}

}  // namespace marovi
