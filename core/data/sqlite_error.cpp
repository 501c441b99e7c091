#include "core/data/sqlite_error.h"

#include <sqlite3.h>

namespace marovi {

SqliteError::SqliteError(const std::string& message, int extendedCode)
    : Error(message), code_(extendedCode) {}

void throwSqliteError(sqlite3* db, int rc) {
  int code = db ? sqlite3_extended_errcode(db) : rc;
  if (db && (code & 0xFF) == SQLITE_OK) code = rc;  // the connection has no error of its own
  const char* text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  if (db && (sqlite3_extended_errcode(db) & 0xFF) == SQLITE_OK) text = sqlite3_errstr(rc);
  std::string message = std::string(text ? text : "unknown error") + " (SQLite code " +
                        std::to_string(code) + ")";
  // The engine's words name the database; the person at the counter needs to know what to do.
  if ((code & 0xFF) == SQLITE_FULL) message = std::string(kStorageFullMessage) + " (" + message + ")";
  throw SqliteError(message, code);
}

}  // namespace marovi
