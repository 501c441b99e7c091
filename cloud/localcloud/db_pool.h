// A small pool of PostgreSQL connections shared by the request threads. Connections are opened
// on demand up to `size`; a lease returns its connection when it goes out of scope. Safe to use
// from any thread.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cloud/localcloud/pg.h"

namespace marovi::localcloud {

class DbPool {
 public:
  DbPool(std::string conninfo, size_t size);

  class Lease {
   public:
    Lease(DbPool& pool, std::unique_ptr<PgConnection> connection)
        : pool_(&pool), connection_(std::move(connection)) {}
    Lease(Lease&&) = default;
    ~Lease();
    PgConnection& operator*() { return *connection_; }
    PgConnection* operator->() { return connection_.get(); }

   private:
    DbPool* pool_;
    std::unique_ptr<PgConnection> connection_;
  };

  // Waits for a free connection; throws DbError when a new one cannot be opened or a pooled one
  // cannot be revived.
  Lease acquire();

 private:
  void giveBack(std::unique_ptr<PgConnection> connection);
  void giveBackSlot();  // a connection was dropped; another may be opened

  const std::string conninfo_;
  const size_t size_;
  std::mutex mutex_;  // guards idle_ and open_
  std::condition_variable released_;
  std::vector<std::unique_ptr<PgConnection>> idle_;
  size_t open_ = 0;
};

}  // namespace marovi::localcloud
