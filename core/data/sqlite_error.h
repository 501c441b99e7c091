// SqliteError — a failure reported by the SQLite engine: its message with the extended result
// code in the text, and the code itself so that callers can tell a damaged file from a damaged
// environment (permissions, full disk, I/O).
#pragma once

#include <string>

#include "core/base/error.h"

struct sqlite3;

namespace marovi {

class SqliteError : public Error {
 public:
  SqliteError(const std::string& message, int extendedCode);
  int extendedCode() const { return code_; }
  int primaryCode() const { return code_ & 0xFF; }

 private:
  int code_;
};

// The connection's last error, or the text of `rc` when there is no connection.
[[noreturn]] void throwSqliteError(sqlite3* db, int rc);

}  // namespace marovi
