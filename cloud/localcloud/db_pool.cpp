/*
 * Lends PostgreSQL connections through Lease objects. acquire reuses an idle connection, or opens
 * one while open_, which counts idle and leased connections, is below size_. A Lease's destructor
 * hands its connection back with giveBack, and giveBackSlot lowers open_ when a connection is
 * dropped.
 */
#include "cloud/localcloud/db_pool.h"

namespace marovi::localcloud {

DbPool::DbPool(std::string conninfo, size_t size) : conninfo_(std::move(conninfo)), size_(size) {}

DbPool::Lease::~Lease() {
  if (connection_) pool_->giveBack(std::move(connection_));
}

DbPool::Lease DbPool::acquire() {
  std::unique_lock lock(mutex_);
  released_.wait(lock, [this] { return !idle_.empty() || open_ < size_; });
  if (!idle_.empty()) {
    auto connection = std::move(idle_.back());
    idle_.pop_back();
    lock.unlock();
    // Checked outside the lock so a slow reconnect stalls no other thread; a dead connection is
    // destroyed here.
    if (!connection->ensureAlive()) {
      giveBackSlot();
      throw DbError("the database cannot be reached", "", "", "");
    }
    return Lease(*this, std::move(connection));
  }
  ++open_;
  lock.unlock();
  try {
    return Lease(*this, std::make_unique<PgConnection>(conninfo_));
  } catch (...) {
    giveBackSlot();
    throw;
  }
}

void DbPool::giveBack(std::unique_ptr<PgConnection> connection) {
  {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(connection));
  }
  released_.notify_one();
}

void DbPool::giveBackSlot() {
  {
    std::lock_guard lock(mutex_);
    --open_;
  }
  released_.notify_one();
}

}  // namespace marovi::localcloud
