/*
 * Turns one REST request into a single SQL statement built from the schema catalog. It runs that
 * statement in a transaction under the caller's role and JWT claims, then shapes the result into a
 * PostgREST-style status, body and Content-Range header. handle wraps run and turns any thrown
 * QueryError, DbError or other std::exception into an errorAnswer JSON body, so run may throw at
 * any step. Statements are built before a pool connection is taken, so malformed requests fail
 * without touching the database. The built statement is read as one row: the rows' JSON text in
 * column 0 and their count in column 1.
 */
#include "cloud/localcloud/rest_service.h"

#include "cloud/localcloud/json_text.h"
#include "cloud/localcloud/sql_builder.h"

namespace marovi::localcloud {
namespace {

// Builds the PostgREST error body with all four keys present. An empty details or hint becomes
// JSON null rather than an empty string, and the response carries no headers.
RestResponse errorAnswer(int status, const std::string& code, const std::string& message,
                         const std::string& details = "", const std::string& hint = "") {
  auto textOrNull = [](const std::string& text) {
    return text.empty() ? nlohmann::json(nullptr) : nlohmann::json(text);
  };
  nlohmann::json body = {{"code", code},
                         {"message", message},
                         {"details", textOrNull(details)},
                         {"hint", textOrNull(hint)}};
  return {status, jsonText(body), {}};
}

// PostgREST's mapping of SQLSTATE to HTTP status.
int statusForSqlState(const std::string& state, bool authenticated) {
  // Unique (23505) and foreign-key (23503) violations are conflicts. Other integrity-constraint
  // (class 23) and data-exception (class 22) errors, undefined columns and raised exceptions are
  // blamed on the request.
  if (state == "23505" || state == "23503") return 409;
  if (state.starts_with("23") || state.starts_with("22") || state == "42703" || state == "P0001") {
    return 400;
  }
  // A privilege denial answers 403 when the caller was treated as signed in and 401 otherwise.
  if (state == "42501") return authenticated ? 403 : 401;
  if (state == "42P01" || state == "42883") return 404;
  if (state == "25006") return 405;
  return 500;
}

// SET LOCAL lasts only until the transaction ends, so a pooled connection does not keep this role
// for the next request. A role value outside the three cases falls back to anon.
const char* roleStatement(RequestRole role) {
  switch (role) {
    case RequestRole::kAnon:
      return "SET LOCAL ROLE anon";
    case RequestRole::kAuthenticated:
      return "SET LOCAL ROLE authenticated";
    case RequestRole::kServiceRole:
      return "SET LOCAL ROLE service_role";
  }
  return "SET LOCAL ROLE anon";
}

// Passing allow_exceptions = false makes bad input yield a discarded value instead of throwing.
// Only an object or an array passes, so a scalar or empty body raises PGRST102.
nlohmann::json parseBody(const std::string& body) {
  auto parsed = nlohmann::json::parse(body, nullptr, false);
  if (parsed.is_discarded() || !(parsed.is_object() || parsed.is_array())) {
    throw QueryError("Empty or invalid json", "PGRST102");
  }
  return parsed;
}

}  // namespace

RestResponse RestService::handle(const Caller& caller, const RestRequest& request) {
  try {
    return run(caller, request);
  } catch (const QueryError& error) {
    return errorAnswer(error.status(), error.code(), error.what());
  } catch (const DbError& error) {
    // A lost connection is reported as 503 with the driver's message in details, instead of being
    // mapped by SQLSTATE.
    if (error.connectionLost()) {
      return errorAnswer(503, "PGRST001", "Database client error. Retrying the connection.",
                         error.what());
    }
    // Only the kAuthenticated role counts as signed in here, so a privilege error for anon or
    // service_role maps to 401.
    return errorAnswer(
        statusForSqlState(error.sqlstate(), caller.role == RequestRole::kAuthenticated),
        error.sqlstate(), error.what(), error.detail(), error.hint());
  } catch (const std::exception& error) {
    return errorAnswer(500, "PGRST000", error.what());
  }
}

RestResponse RestService::run(const Caller& caller, const RestRequest& request) {
  // Query parameters and Range are parsed before the method is checked, so a bad filter is
  // reported even on an unsupported method.
  ReadQuery query = parseQuery(request.params, request.range);
  Prefer prefer = parsePrefer(request.prefer);
  SqlStatement statement;
  if (request.method == "GET") {
    statement = buildSelect(catalog_, request.table, query, maxRows_);
  } else if (request.method == "POST") {
    statement = buildInsert(catalog_, request.table, query, parseBody(request.body), prefer);
  } else if (request.method == "PATCH") {
    statement = buildUpdate(catalog_, request.table, query, parseBody(request.body));
  } else if (request.method == "DELETE") {
    statement = buildDelete(catalog_, request.table, query);
  } else {
    throw QueryError("Unsupported HTTP method " + request.method, "PGRST117", 405);
  }

  // The connection stays held for the whole transaction. Role, then claims, then the statement
  // must run in this order inside it, so row-level security sees both.
  auto connection = pool_.acquire();
  PgTransaction transaction(*connection);
  connection->exec(roleStatement(caller.role));
  // The third argument true makes the claims transaction-local, like the role, so they end with
  // the transaction.
  connection->exec("SELECT set_config('request.jwt.claims', $1, true)", {caller.claims.dump()});
  auto result = connection->exec(statement.text, statement.params);
  std::string rows = result.text(0, 0);
  long count = std::stol(result.text(0, 1));
  // The total stays "*" unless count=exact was asked on a GET. The count query runs in the same
  // transaction under the same role and claims.
  std::string total = "*";
  if (prefer.countExact && request.method == "GET") {
    auto counting = buildCount(catalog_, request.table, query);
    total = connection->exec(counting.text, counting.params).text(0, 0);
  }
  // The commit comes before the answer is shaped, so a 406 for the single-object form below still
  // leaves a POST, PATCH or DELETE committed.
  transaction.commit();

  RestResponse response;
  bool wantsObject = request.accept.find("application/vnd.pgrst.object+json") != std::string::npos;
  bool answersRows = request.method == "GET" || prefer.returnRepresentation;
  if (answersRows && wantsObject) {
    // The single-object form needs exactly one row. For example, 3 rows answer 406 with details
    // "The result contains 3 rows".
    if (count != 1) {
      return errorAnswer(406, "PGRST116", "JSON object requested, multiple (or no) rows returned",
                         "The result contains " + std::to_string(count) + " rows");
    }
    // Replaces the one-element array with its only object.
    rows = nlohmann::json::parse(rows).at(0).dump();
  }
  if (request.method == "GET") {
    response.status = 200;
    response.body = rows;
    response.headers["Content-Range"] =
        (count == 0
             ? std::string("*")
             : std::to_string(query.offset) + "-" + std::to_string(query.offset + count - 1)) +
        "/" + total;
  } else if (request.method == "POST") {
    response.status = 201;
    if (prefer.returnRepresentation) response.body = rows;
  } else {
    // PATCH and DELETE answer 200 with the rows only under return=representation; otherwise they
    // answer 204 with an empty body.
    response.status = prefer.returnRepresentation ? 200 : 204;
    if (prefer.returnRepresentation) response.body = rows;
  }
  return response;
}

}  // namespace marovi::localcloud
