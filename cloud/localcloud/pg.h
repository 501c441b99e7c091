// Thin RAII layer over libpq: one connection, results, and the database error with its SQLSTATE.
// Every value reaches the server as a bound parameter; SQL text never carries outside input.
// A PgConnection is used by one thread at a time.
#pragma once

#include <libpq-fe.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/error.h"

namespace marovi::localcloud {

// A failed statement or a lost connection. `sqlstate` is the server's five-character code, empty
// when the connection itself failed (`connectionLost()` is then true).
class DbError : public marovi::Error {
 public:
  DbError(const std::string& message, std::string sqlstate, std::string detail, std::string hint)
      : marovi::Error(message),
        sqlstate_(std::move(sqlstate)),
        detail_(std::move(detail)),
        hint_(std::move(hint)) {}
  const std::string& sqlstate() const { return sqlstate_; }
  const std::string& detail() const { return detail_; }
  const std::string& hint() const { return hint_; }
  bool connectionLost() const { return sqlstate_.empty() || sqlstate_.starts_with("08"); }

 private:
  std::string sqlstate_;
  std::string detail_;
  std::string hint_;
};

using SqlParam = std::optional<std::string>;  // nullopt binds SQL NULL

class PgResult {
 public:
  explicit PgResult(PGresult* result) : result_(result, &PQclear) {}
  int rows() const { return PQntuples(result_.get()); }
  int columns() const { return PQnfields(result_.get()); }
  bool isNull(int row, int column) const { return PQgetisnull(result_.get(), row, column); }
  std::string text(int row, int column) const { return PQgetvalue(result_.get(), row, column); }
  // The value, or nullopt when it is NULL.
  SqlParam value(int row, int column) const;

 private:
  std::unique_ptr<PGresult, decltype(&PQclear)> result_;
};

class PgConnection {
 public:
  // Connects with a libpq connection string; throws DbError when the server cannot be reached.
  explicit PgConnection(const std::string& conninfo);
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  // Runs one statement with text parameters; throws DbError on any failure.
  PgResult exec(const std::string& sql, const std::vector<SqlParam>& params = {});
  // Runs a script of several statements without parameters (migrations); throws DbError.
  void execScript(const std::string& sql);
  // True when the connection is usable; reconnects once when it was lost.
  bool ensureAlive();

 private:
  PgResult check(PGresult* result);
  std::unique_ptr<PGconn, decltype(&PQfinish)> conn_;
};

// Rolls back unless committed. Throws nothing from its destructor.
class PgTransaction {
 public:
  explicit PgTransaction(PgConnection& connection);
  ~PgTransaction();
  void commit();

 private:
  PgConnection& connection_;
  bool open_ = true;
};

}  // namespace marovi::localcloud
