// Turns a parsed request into one SQL statement with bound parameters. Table and column names are
// checked against the schema catalogue and quoted; values only ever travel as parameters.
// Every statement answers one row: the JSON array of the resulting rows (as text) and their count.
// Pure functions over an immutable catalogue; any thread may call them.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "cloud/localcloud/pg.h"
#include "cloud/localcloud/query_parser.h"
#include "cloud/localcloud/schema_catalog.h"

namespace marovi::localcloud {

struct SqlStatement {
  std::string text;
  std::vector<SqlParam> params;
};

// Each builder throws QueryError (HTTP 400 with PostgREST's code) for an unknown column or
// relationship, and a QueryError with status 404 for an unknown table.
const TableInfo& requireTable(const SchemaCatalog& catalog, const std::string& table);

// Rows of `table` matching the query, at most `maxRows` of them.
SqlStatement buildSelect(const SchemaCatalog& catalog, const std::string& table,
                         const ReadQuery& query, long maxRows);
// The number of rows matching the filters (for `Prefer: count=exact`).
SqlStatement buildCount(const SchemaCatalog& catalog, const std::string& table,
                        const ReadQuery& query);
// Inserts the object or array `body`; with a resolution preference, an upsert on
// `query.onConflict` (the primary key when empty). Answers the inserted rows in the shape of
// `query.select`.
SqlStatement buildInsert(const SchemaCatalog& catalog, const std::string& table,
                         const ReadQuery& query, const nlohmann::json& body, const Prefer& prefer);
// Sets the columns of the object `body` on the rows matching the filters.
SqlStatement buildUpdate(const SchemaCatalog& catalog, const std::string& table,
                         const ReadQuery& query, const nlohmann::json& body);
// Deletes the rows matching the filters.
SqlStatement buildDelete(const SchemaCatalog& catalog, const std::string& table,
                         const ReadQuery& query);

}  // namespace marovi::localcloud
