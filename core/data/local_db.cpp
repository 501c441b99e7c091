/*
 * Owns the program's single SQLite connection. It opens the connection on a background thread,
 * recovers from a damaged file by moving it aside and starting a new one, and runs queries, writes
 * and transactions on it. startInit launches openOrRecover once; queryDb, writeDb and runUnit wait
 * for it while the connection is not open, and connMutex_ serialises every use of the connection.
 * A failed open leaves conn_ null with its reason in openError_: writes then throw that reason,
 * and reads return no rows.
 */
#include "core/data/local_db.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <system_error>
#include <unordered_map>

#include "core/base/data_dir.h"
#include "core/base/error.h"
#include "core/base/log.h"
#include "core/data/schema.h"
#include "core/data/sqlite_error.h"
#include "core/data/wal_checkpointer.h"

namespace marovi {
namespace fs = std::filesystem;

namespace {

// When this many single statements are cached, the whole cache is finalised and emptied before the
// next is added, so many distinct SQL texts cannot grow it without bound.
constexpr std::size_t kStatementCacheLimit = 128;

// Failures of the surroundings (permissions, full disk, I/O) say nothing about the file's
// content, so they must never cause a good database to be set aside.
bool isEnvironmentFailure(int primaryCode) {
  switch (primaryCode) {
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_AUTH:
      return true;
    default:
      return false;
  }
}

void execOrThrow(sqlite3* db, const char* sql) {
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) throwSqliteError(db, rc);
}

// What the file's first bytes say before SQLite opens it.
struct FileFirstLook {
  // Why it cannot be a database, or "" when it may be one. Catches what SQLite itself would
  // accept silently: an empty file.
  std::string unreadable;
  // Shorter than the size its own header records. A truncated copy looks like this, but so does
  // a sound WAL database after a crash during a checkpoint (page 1 already holds the new size
  // while the log still holds the pages), so it only asks for a full check once SQLite has
  // opened the file and replayed its log.
  bool shorterThanHeader = false;
};

// A missing or unreadable log counts as having no frames.
bool hasLogFrames(const fs::path& path) {
  std::error_code ec;
  fs::path wal = path;
  wal += "-wal";
  auto size = fs::file_size(wal, ec);
  return !ec && size > 32;  // more than the log's own header
}

FileFirstLook lookAtFile(const fs::path& path) {
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  // A missing file, or one whose size cannot be read, gets no verdict, so a first run simply
  // creates the database.
  if (ec) return {};
  if (size == 0) {
    // An empty main file next to a log with frames is SQLite's to judge.
    return {hasLogFrames(path) ? "" : "the database file is empty", false};
  }
  std::ifstream in(path, std::ios::binary);
  unsigned char header[100] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  // A file under 100 bytes cannot hold a full header. The 16 bytes compared include the magic
  // text's closing NUL.
  if (in.gcount() < static_cast<std::streamsize>(sizeof header) ||
      std::memcmp(header, "SQLite format 3", 16) != 0) {
    return {"the file is not a SQLite database", false};
  }
  auto be32 = [&](int at) {
    return (std::uint32_t(header[at]) << 24) | (std::uint32_t(header[at + 1]) << 16) |
           (std::uint32_t(header[at + 2]) << 8) | std::uint32_t(header[at + 3]);
  };
  std::uint64_t pageSize = (std::uint64_t(header[16]) << 8) | header[17];
  if (pageSize == 1) pageSize = 65536;
  std::uint64_t pageCount = be32(28);
  bool countValid = be32(24) == be32(92);  // the header's size is only valid when these agree
  // Example: a page size of 4096 and a page count of 10 expect 40960 bytes, so a 32768-byte file
  // asks for the check. A count of 0, or a stale one, never does.
  return {"", countValid && pageCount > 0 && size < pageCount * pageSize};
}

// SQLite's own verdict on an opened database; throws SQLITE_CORRUPT with its first complaint.
void requireSound(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  // quick_check(1) stops at its first finding, so the single row is either "ok" or that complaint.
  // Any other answer is thrown as SQLITE_CORRUPT so that openOrRecover sets the file aside.
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &stmt, nullptr);
  if (rc != SQLITE_OK) throwSqliteError(db, rc);
  std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> guard(stmt, sqlite3_finalize);
  rc = sqlite3_step(stmt);
  if (rc != SQLITE_ROW) throwSqliteError(db, rc);
  const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  std::string text = verdict ? verdict : "";
  if (text != "ok") throw SqliteError("the database is damaged: " + text, SQLITE_CORRUPT);
}

}  // namespace

// Everything tied to one open handle: cached statements, runUnit nesting depth and the
// checkpointer. Destroying it releases all of them.
struct LocalDb::Connection {
  sqlite3* db = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> cache;
  int unitDepth = 0;
  std::unique_ptr<WalCheckpointer> checkpointer;

  ~Connection() {
    // The checkpointer was built on this handle, so it goes first, before the statements are
    // finalised and the handle is closed.
    checkpointer.reset();
    for (auto& [sql, stmt] : cache) sqlite3_finalize(stmt);
    if (db) sqlite3_close_v2(db);
  }

  // Binds by position starting at 1. Null binds as NULL, booleans as 0 or 1, integers as 64-bit,
  // other numbers as doubles, strings as text, and arrays or objects as their JSON text.
  void bindAll(sqlite3_stmt* stmt, const Params& params) {
    for (std::size_t i = 0; i < params.size(); ++i) {
      const auto& value = params[i];
      int index = static_cast<int>(i) + 1;
      int rc;
      if (value.is_null()) {
        rc = sqlite3_bind_null(stmt, index);
      } else if (value.is_boolean()) {
        rc = sqlite3_bind_int(stmt, index, value.get<bool>() ? 1 : 0);
      } else if (value.is_number_integer()) {
        rc = sqlite3_bind_int64(stmt, index, value.get<std::int64_t>());
      } else if (value.is_number()) {
        rc = sqlite3_bind_double(stmt, index, value.get<double>());
      } else if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        rc = sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()),
                               SQLITE_TRANSIENT);
      } else {
        std::string text = value.dump();
        rc = sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()),
                               SQLITE_TRANSIENT);
      }
      if (rc != SQLITE_OK) throwSqliteError(db, rc);
    }
  }

  // A repeated column name keeps the last column's value. Text and blob columns both come back as
  // strings of column_bytes length.
  static Row readRow(sqlite3_stmt* stmt) {
    Row row = Row::object();
    int columns = sqlite3_column_count(stmt);
    for (int c = 0; c < columns; ++c) {
      const char* name = sqlite3_column_name(stmt, c);
      auto& cell = row[name ? name : ""];
      switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER:
          cell = static_cast<std::int64_t>(sqlite3_column_int64(stmt, c));
          break;
        case SQLITE_FLOAT:
          cell = sqlite3_column_double(stmt, c);
          break;
        case SQLITE_NULL:
          cell = nullptr;
          break;
        default: {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
          cell = std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, c)));
        }
      }
    }
    return row;
  }

  // Steps one prepared statement to its end, collecting rows; resets it for the next use.
  Rows step(sqlite3_stmt* stmt, const Params& params) {
    // Resets the statement and clears its bindings on every exit, including a throw, so a cached
    // statement is ready for its next use.
    struct Reset {
      sqlite3_stmt* s;
      ~Reset() {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
      }
    } reset{stmt};
    bindAll(stmt, params);
    Rows rows;
    for (;;) {
      int rc = sqlite3_step(stmt);
      if (rc == SQLITE_ROW) {
        rows.push_back(readRow(stmt));
      } else if (rc == SQLITE_DONE) {
        return rows;
      } else {
        throwSqliteError(db, rc);
      }
    }
  }

  // A cache hit returns with tail null. A miss prepares the first statement and caches it only
  // when nothing but blanks or semicolons follows; tail is then null too. A non-null tail on
  // return means the caller owns the statement and must finalise it.
  sqlite3_stmt* cached(const std::string& sql, const char** tail) {
    if (auto found = cache.find(sql); found != cache.end()) {
      *tail = nullptr;
      return found->second;
    }
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size() + 1),
                                SQLITE_PREPARE_PERSISTENT, &stmt, tail);
    if (rc != SQLITE_OK) throwSqliteError(db, rc);
    if (!stmt) throw SqliteError("empty statement", SQLITE_MISUSE);
    bool single = *tail == nullptr || std::string_view(*tail).find_first_not_of(" \t\r\n;") ==
                                          std::string_view::npos;
    if (single) {
      if (cache.size() >= kStatementCacheLimit) {
        for (auto& [text, old] : cache) sqlite3_finalize(old);
        cache.clear();
      }
      cache.emplace(sql, stmt);
      *tail = nullptr;
    }
    return stmt;
  }

  // Runs the text: usually one cached statement; a text of several statements runs them in
  // order, each prepared afresh, with the parameters bound to the first.
  Rows run(const std::string& sql, const Params& params) {
    const char* tail = nullptr;
    sqlite3_stmt* first = cached(sql, &tail);
    // A cached single statement is stepped directly. Otherwise the first statement is finalised
    // here after use, each later statement is prepared, run without parameters and finalised in
    // turn, and all their rows are joined. Example: "INSERT …; UPDATE …" with [1] binds 1 to the
    // INSERT only.
    if (!tail) return step(first, params);
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> owned(first, sqlite3_finalize);
    Rows rows = step(first, params);
    while (tail && *tail) {
      sqlite3_stmt* next = nullptr;
      int rc = sqlite3_prepare_v2(db, tail, -1, &next, &tail);
      if (rc != SQLITE_OK) throwSqliteError(db, rc);
      if (!next) break;
      std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> guard(next, sqlite3_finalize);
      Rows more = step(next, {});
      rows.insert(rows.end(), more.begin(), more.end());
    }
    return rows;
  }
};

LocalDb::LocalDb(fs::path dataDir) : dataDir_(std::move(dataDir)), path_(dataDir_ / kFileName) {}

LocalDb::~LocalDb() {
  {
    // Waits for a running open before closing, so the background thread never works on a destroyed
    // object.
    std::lock_guard lock(initMutex_);
    if (initThread_.joinable()) initThread_.join();
  }
  std::lock_guard lock(connMutex_);
  closeLocked();
}

bool LocalDb::isOpen() const {
  std::lock_guard lock(connMutex_);
  return conn_ != nullptr;
}

std::shared_future<void> LocalDb::startInit() {
  std::lock_guard lock(initMutex_);
  // Only the first call starts the thread. Later calls get the same future, even after a failed
  // open, so nothing here retries the open.
  if (!initFuture_.valid()) {
    auto task = std::make_shared<std::packaged_task<void()>>([this] { openOrRecover(); });
    initFuture_ = task->get_future().share();
    initThread_ = std::thread([task] { (*task)(); });
  }
  return initFuture_;
}

void LocalDb::initDb() { startInit().wait(); }

// NOMUTEX relies on connMutex_ to serialise every use of the handle, and busy locks are retried
// for up to 5000 ms. conn_ is replaced only after every step succeeds; on failure the half-built
// Connection is destroyed and its handle closed.
void LocalDb::openFresh(bool verify) {
  auto conn = std::make_unique<Connection>();
  int rc = sqlite3_open_v2(path_.c_str(), &conn->db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) throwSqliteError(conn->db, rc);
  sqlite3_extended_result_codes(conn->db, 1);
  sqlite3_busy_timeout(conn->db, 5000);
  execOrThrow(conn->db, "PRAGMA journal_mode=WAL");
  execOrThrow(conn->db, "PRAGMA synchronous=FULL");
  execOrThrow(conn->db, "PRAGMA foreign_keys=OFF");
  if (verify) requireSound(conn->db);
  createSchema(conn->db);
  ::chmod(path_.c_str(), S_IRUSR | S_IWUSR);
  conn->checkpointer = std::make_unique<WalCheckpointer>(path_, conn->db);
  conn_ = std::move(conn);
}

// Moves the main file to a free ".unreadable-" name and carries its "-wal" log along so the kept
// copy stays whole. The shared-memory index is deleted. Only a failure of the main rename throws.
void LocalDb::setAside(const std::string& reason) {
  fs::path aside = unreadableAsidePath(path_);
  std::error_code ec;
  fs::rename(path_, aside, ec);
  if (ec) throw Error("cannot set the unreadable database aside: " + ec.message());
  fs::path wal = path_;
  wal += "-wal";
  if (fs::exists(wal)) {
    fs::path asideWal = aside;
    asideWal += "-wal";
    fs::rename(wal, asideWal, ec);
  }
  fs::path shm = path_;
  shm += "-shm";
  fs::remove(shm, ec);
  logger().warn("initDb: the unreadable database was kept as {} ({})", aside.string(), reason);
}

// Holds connMutex_ for the whole open, so callers wait rather than see a half-made connection. A
// file rejected by lookAtFile is set aside first. If opening throws SqliteError, an environment
// failure leaves the database closed; any other code sets the file aside and makes one fresh
// attempt. Other exceptions only record the error.
void LocalDb::openOrRecover() {
  std::lock_guard lock(connMutex_);
  try {
    ensurePrivateDir(dataDir_);
    FileFirstLook look = lookAtFile(path_);
    if (!look.unreadable.empty()) {
      logger().error("initDb failed: {}", look.unreadable);
      setAside(look.unreadable);
    }
    openFresh(look.shorterThanHeader);
    return;
  } catch (const SqliteError& e) {
    closeLocked();
    logger().error("initDb failed: {}", e.what());
    // Holds the first failure; a failed retry replaces it and a successful one clears it.
    openError_ = e.what();
    if (isEnvironmentFailure(e.primaryCode())) {
      logger().error("Failed to create database");
      return;
    }
    try {
      setAside(e.what());
      openFresh();
      openError_.clear();
      return;
    } catch (const std::exception& again) {
      closeLocked();
      openError_ = again.what();
    }
  } catch (const std::exception& e) {
    closeLocked();
    logger().error("initDb failed: {}", e.what());
    openError_ = e.what();
  }
  logger().error("Failed to create database");
}

void LocalDb::closeLocked() { conn_.reset(); }

LocalDb::Connection& LocalDb::requireOpen() {
  if (!conn_) {
    throw Error("Database not initialized — the database engine failed to load: " + openError_);
  }
  return *conn_;
}

// Waits up to waitMs for a pending open and throws "initDb timeout" once it passes; with waitMs 0
// on a cold start it throws at once. After that no error escapes: a closed database gives no rows,
// and a failed statement is logged and gives no rows.
Rows LocalDb::queryDb(const std::string& sql, const Params& params, int waitMs) {
  if (!isOpen()) {
    auto opening = startInit();
    if (opening.wait_for(std::chrono::milliseconds(waitMs)) != std::future_status::ready) {
      throw Error("initDb timeout");
    }
  }
  std::lock_guard lock(connMutex_);
  if (!conn_) return {};
  try {
    return conn_->run(sql, params);
  } catch (const std::exception& e) {
    logger().error("queryDb error: {}", e.what());
    return {};
  }
}

void LocalDb::writeDb(const std::string& sql, const Params& params) {
  if (!isOpen()) initDb();
  std::lock_guard lock(connMutex_);
  Connection& conn = requireOpen();
  // Inside a runUnit the statement joins the outer transaction. Otherwise a savepoint wraps it, so
  // all statements of a multi-statement text are undone together on failure.
  if (conn.unitDepth > 0) {
    conn.run(sql, params);
    return;
  }
  // A text of several statements must still be all or nothing.
  execOrThrow(conn.db, "SAVEPOINT write_db");
  try {
    conn.run(sql, params);
  } catch (...) {
    // The result is ignored so that the original error is the one rethrown; the savepoint is
    // released either way.
    sqlite3_exec(conn.db, "ROLLBACK TO write_db; RELEASE write_db", nullptr, nullptr, nullptr);
    throw;
  }
  execOrThrow(conn.db, "RELEASE write_db");
}

// BEGIN IMMEDIATE takes the write lock before work runs. A runUnit or writeDb reached while
// unitDepth is 1 joins this transaction instead of opening its own.
void LocalDb::runUnit(const std::function<void()>& work) {
  if (!isOpen()) initDb();
  std::lock_guard lock(connMutex_);
  Connection& conn = requireOpen();
  if (conn.unitDepth > 0) {  // a unit inside a unit joins it
    work();
    return;
  }
  execOrThrow(conn.db, "BEGIN IMMEDIATE");
  conn.unitDepth = 1;
  try {
    work();
    execOrThrow(conn.db, "COMMIT");
  } catch (...) {
    conn.unitDepth = 0;
    // A failed COMMIT may already have ended the transaction; get_autocommit tells whether one is
    // still open to roll back.
    if (!sqlite3_get_autocommit(conn.db)) {
      sqlite3_exec(conn.db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    throw;
  }
  conn.unitDepth = 0;
}

// A passive checkpoint copies what it can from the log without waiting on readers or writers. It
// is skipped during a unit, and a failure is only logged.
void LocalDb::saveDb() {
  std::lock_guard lock(connMutex_);
  if (!conn_ || conn_->unitDepth > 0) return;
  int rc = sqlite3_wal_checkpoint_v2(conn_->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                     nullptr);
  if (rc != SQLITE_OK) logger().warn("saveDb: checkpoint failed: {}", sqlite3_errstr(rc));
}

// Waits for the first open, closes the connection and deletes the main file, log and index; a
// missing file is not an error. It then opens an empty database with a new schema. A file that
// cannot be removed throws and leaves the database closed.
void LocalDb::resetDb() {
  initDb();
  std::lock_guard lock(connMutex_);
  closeLocked();
  for (const char* suffix : {"", "-wal", "-shm"}) {
    fs::path file = path_;
    file += suffix;
    std::error_code ec;
    fs::remove(file, ec);
    if (ec) throw Error("Cannot remove " + file.string() + ": " + ec.message());
  }
  try {
    openFresh();
    openError_.clear();
  } catch (const std::exception& e) {
    closeLocked();
    openError_ = e.what();
    logger().error("initDb failed: {}", e.what());
    // Rethrown as marovi::Error with the same message.
    throw Error(e.what());
  }
}

}  // namespace marovi
