/*
 * Wraps libpq. Every statement goes through check(), which keeps the result in a PgResult that
 * frees it with PQclear. On failure, check() throws DbError carrying the server's message,
 * SQLSTATE, detail and hint. PgTransaction sends BEGIN when constructed and ROLLBACK when
 * destroyed unless commit() ran first. An exception thrown between the two therefore undoes the
 * work on that connection.
 */
#include "cloud/localcloud/pg.h"

namespace marovi::localcloud {
namespace {

std::string field(const PGresult* result, int code) {
  const char* value = PQresultErrorField(result, code);
  return value ? value : "";
}

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace

SqlParam PgResult::value(int row, int column) const {
  if (isNull(row, column)) return std::nullopt;
  return text(row, column);
}

PgConnection::PgConnection(const std::string& conninfo)
    : conn_(PQconnectdb(conninfo.c_str()), &PQfinish) {
  if (PQstatus(conn_.get()) != CONNECTION_OK) {
    throw DbError(trimmed(PQerrorMessage(conn_.get())), "", "", "");
  }
  // Server notices ("already exists, skipping") are not errors and have no reader here.
  PQsetNoticeProcessor(
      conn_.get(), [](void*, const char*) {}, nullptr);
}

PgResult PgConnection::check(PGresult* raw) {
  PgResult result(raw);
  // A null result is treated like a fatal error.
  ExecStatusType status = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
  // With no result, or with the connection dropped, there are no diagnostic fields. The
  // connection's own message is used with an empty SQLSTATE, which DbError reads as a lost
  // connection.
  if (!raw || PQstatus(conn_.get()) != CONNECTION_OK) {
    throw DbError(trimmed(PQerrorMessage(conn_.get())), "", "", "");
  }
  throw DbError(field(raw, PG_DIAG_MESSAGE_PRIMARY), field(raw, PG_DIAG_SQLSTATE),
                field(raw, PG_DIAG_MESSAGE_DETAIL), field(raw, PG_DIAG_MESSAGE_HINT));
}

PgResult PgConnection::exec(const std::string& sql, const std::vector<SqlParam>& params) {
  std::vector<const char*> values;
  values.reserve(params.size());
  // nullopt becomes a null pointer, which libpq binds as SQL NULL. Every parameter goes as text,
  // and types come from casts in the SQL.
  for (const auto& param : params) values.push_back(param ? param->c_str() : nullptr);
  return check(PQexecParams(conn_.get(), sql.c_str(), static_cast<int>(values.size()), nullptr,
                            values.data(), nullptr, nullptr, 0));
}

void PgConnection::execScript(const std::string& sql) { check(PQexec(conn_.get(), sql.c_str())); }

bool PgConnection::ensureAlive() {
  if (PQstatus(conn_.get()) == CONNECTION_OK) return true;
  // PQreset reopens with the original parameters; there is one attempt only.
  PQreset(conn_.get());
  return PQstatus(conn_.get()) == CONNECTION_OK;
}

PgTransaction::PgTransaction(PgConnection& connection) : connection_(connection) {
  connection_.exec("BEGIN");
}

PgTransaction::~PgTransaction() {
  if (!open_) return;
  try {
    connection_.exec("ROLLBACK");
  } catch (...) {
    // The connection is gone; the server has rolled back already.
  }
}

void PgTransaction::commit() {
  // open_ is cleared only after COMMIT succeeds, so a failed COMMIT still gets a ROLLBACK from the
  // destructor.
  connection_.exec("COMMIT");
  open_ = false;
}

}  // namespace marovi::localcloud
