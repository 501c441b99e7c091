/*
 * Keeps string values by key in one SQLite table inside the data folder. The constructor opens the
 * file once; when SQLite says it is not a database or is corrupt, the file is set aside and a new
 * one is created. get, set, remove and clear then share that connection under a mutex. Reads
 * report failure by logging and returning none, while writes go through exec and throw.
 */
#include "core/data/kv_store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include "core/base/data_dir.h"
#include "core/base/log.h"
#include "core/data/sqlite_error.h"

namespace marovi {
namespace {

sqlite3* openStore(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) {
    // WAL with synchronous=FULL makes each committed write durable before set returns. The table
    // is created when missing, so a new file is usable at once.
    rc = sqlite3_exec(db,
                      "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; CREATE TABLE IF NOT "
                      "EXISTS kv (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
                      nullptr, nullptr, nullptr);
  }
  if (rc != SQLITE_OK) {
    // throwSqliteError only builds the exception; catching it here lets the half-opened handle be
    // closed before the error moves on.
    try {
      throwSqliteError(db, rc);
    } catch (...) {
      sqlite3_close_v2(db);
      throw;
    }
  }
  ::chmod(file.c_str(), S_IRUSR | S_IWUSR);
  return db;
}

}  // namespace

KvStore::KvStore(const std::filesystem::path& dataDir) {
  ensurePrivateDir(dataDir);
  auto file = dataDir / kFileName;
  try {
    db_ = openStore(file);
  } catch (const SqliteError& e) {
    // Only a file that is not a database or is damaged is moved aside. Other failures, such as
    // permissions or a full disk, propagate, so a good store is never moved.
    if (e.primaryCode() != SQLITE_NOTADB && e.primaryCode() != SQLITE_CORRUPT) throw;
    auto aside = unreadableAsidePath(file);
    logger().error("KvStore: unreadable store kept as {}: {}", aside.string(), e.what());
    std::filesystem::rename(file, aside);
    db_ = openStore(file);
  }
}

KvStore::~KvStore() { sqlite3_close_v2(db_); }

std::optional<std::string> KvStore::get(const std::string& key) {
  std::lock_guard lock(mutex_);
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT value FROM kv WHERE key = ?", -1, &stmt, nullptr) !=
      SQLITE_OK) {
    logger().error("KvStore read failed: {}", sqlite3_errmsg(db_));
    return std::nullopt;
  }
  sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  std::optional<std::string> value;
  int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) {
    // The length comes from column_bytes, so a value containing a NUL byte is read whole.
    value.emplace(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                  static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
  } else if (rc != SQLITE_DONE) {
    logger().error("KvStore read failed: {}", sqlite3_errmsg(db_));
  }
  sqlite3_finalize(stmt);
  return value;
}

void KvStore::exec(const char* sql, const std::string* first, const std::string* second) {
  std::lock_guard lock(mutex_);
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) throwSqliteError(db_, rc);
  if (first) sqlite3_bind_text(stmt, 1, first->data(), int(first->size()), SQLITE_TRANSIENT);
  if (second) sqlite3_bind_text(stmt, 2, second->data(), int(second->size()), SQLITE_TRANSIENT);
  rc = sqlite3_step(stmt);
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) throwSqliteError(db_, rc);
}

void KvStore::set(const std::string& key, const std::string& value) {
  exec("INSERT INTO kv (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = "
       "excluded.value",
       &key, &value);
}

void KvStore::remove(const std::string& key) { exec("DELETE FROM kv WHERE key = ?", &key, nullptr); }

void KvStore::clear() { exec("DELETE FROM kv", nullptr, nullptr); }

}  // namespace marovi
