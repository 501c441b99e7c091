// WalCheckpointer — folds a WAL database's log into its main file on a thread of its own, through
// a second connection, so that no commit of the writing connection ever waits for a checkpoint.
// Attached to the writing connection, it replaces SQLite's automatic checkpoint there (the WAL
// hook is SQLite's one per connection) and wakes after a commit leaves `kCheckpointPages` or more
// pages in the log. Its checkpoints are passive: they never block the writer, and a crash during
// one leaves a database that SQLite recovers on the next opening.
//
// Thread safety: construct and destroy it on the thread that owns the writing connection, with
// that connection idle; the destructor waits for a running checkpoint and closes its connection.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

struct sqlite3;

namespace marovi {

class WalCheckpointer {
 public:
  // SQLite's own default threshold for its automatic checkpoint.
  static constexpr int kCheckpointPages = 1000;

  WalCheckpointer(std::filesystem::path file, sqlite3* writer);
  ~WalCheckpointer();
  WalCheckpointer(const WalCheckpointer&) = delete;
  WalCheckpointer& operator=(const WalCheckpointer&) = delete;

 private:
  static int onCommit(void* self, sqlite3* writer, const char* schema, int logPages);
  void run();
  void checkpoint(sqlite3*& own);

  const std::filesystem::path file_;
  sqlite3* const writer_;
  std::mutex mutex_;  // guards due_, stopping_
  std::condition_variable wake_;
  bool due_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace marovi
