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

// Leads the message of a write refused because the device's storage is full.
inline constexpr const char* kStorageFullMessage =
    "The device's storage is full: nothing was saved. Free some space on this device and try again.";

// The connection's last error, or the text of `rc` when there is no connection.
[[noreturn]] void throwSqliteError(sqlite3* db, int rc);

}  // namespace marovi
