// LocalDb — the device's one local database: a SQLite file ("marovi.db") in the data folder, in
// WAL mode with synchronous=FULL and foreign-key enforcement off. Every screen and service reads
// with `queryDb` and writes with `writeDb`; nothing else opens the file.
//
// - `initDb` opens the file once (concurrent first calls share one opening), creates or upgrades
//   the schema, and never throws: failures are logged ("initDb failed:"). A file that SQLite
//   cannot open, that fails its check or the schema step is renamed aside with its log
//   ("marovi.db.unreadable-<UTC time>") and a new one created. The file's length alone never
//   decides: a WAL database after a crash mid-checkpoint is shorter than its header says.
// - `queryDb` never fails: a failing statement logs "queryDb error:" and gives no rows. It only
//   throws marovi::Error("initDb timeout") when the first opening outlasts its wait limit.
// - `writeDb` commits its statement durably before it returns, or throws the engine's message
//   (extended error code included) and changes nothing. When the database could not be opened it
//   throws "Database not initialized — ...".
// - `runUnit` runs a piece of work as one transaction (BEGIN IMMEDIATE ... COMMIT): all or
//   nothing, and no statement of another thread runs until it ends. Inside the work, queryDb and
//   writeDb of the same thread join the unit.
//
// Thread safety: every member may be called from any thread. The one connection is guarded so
// that each statement runs alone and a unit holds it for its whole transaction.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/base/clock.h"
#include "core/base/ids.h"

struct sqlite3;

namespace marovi {

// A row: column name (as the statement names it, aliases included) to value. SQLite integers
// become JSON integers, reals JSON numbers, text stays text, NULL becomes null.
using Row = nlohmann::json;
using Rows = std::vector<Row>;
// Positional "?" parameters, bound in order: null, booleans (as 0/1), numbers and texts.
using Params = std::vector<nlohmann::json>;

class LocalDb {
 public:
  static constexpr const char* kFileName = "marovi.db";

  explicit LocalDb(std::filesystem::path dataDir);
  ~LocalDb();
  LocalDb(const LocalDb&) = delete;
  LocalDb& operator=(const LocalDb&) = delete;

  void initDb();
  Rows queryDb(const std::string& sql, const Params& params = {}, int waitMs = 5000);
  void writeDb(const std::string& sql, const Params& params = {});
  void runUnit(const std::function<void()>& work);
  // Folds the write-ahead log into the database file (a passive checkpoint). Never throws.
  void saveDb();

  // Closes the database, deletes its files and opens a new one with a fresh schema. Used by
  // "Clear All Data". Throws marovi::Error when the files cannot be removed.
  void resetDb();

  bool isOpen() const;
  const std::filesystem::path& path() const { return path_; }

 private:
  struct Connection;

  std::shared_future<void> startInit();
  void openOrRecover();
  // Opens (creating when missing) and prepares the schema; `verify` runs SQLite's quick check
  // first.
  void openFresh(bool verify = false);
  void setAside(const std::string& reason);
  void closeLocked();
  Rows runStatement(const std::string& sql, const Params& params);
  Connection& requireOpen();

  const std::filesystem::path dataDir_;
  const std::filesystem::path path_;

  std::mutex initMutex_;  // guards initFuture_, initThread_
  std::shared_future<void> initFuture_;
  std::thread initThread_;

  // Guards conn_ and every statement on it; recursive so a unit's own statements re-enter.
  mutable std::recursive_mutex connMutex_;
  std::unique_ptr<Connection> conn_;
  std::string openError_;  // why the database is closed after a failed opening
};

}  // namespace marovi
