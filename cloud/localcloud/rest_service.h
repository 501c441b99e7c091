// The PostgREST subset under /rest/v1/<table>: select, insert/upsert, update and delete. Each
// request runs in its own transaction as the caller's database role with the caller's JWT claims
// set, so the row-level security of the schema decides what it sees and changes. Errors are
// answered in PostgREST's JSON form and status. Safe to use from any thread.
#pragma once

#include <map>
#include <string>

#include "cloud/localcloud/db_pool.h"
#include "cloud/localcloud/request_auth.h"
#include "cloud/localcloud/schema_catalog.h"

namespace marovi::localcloud {

struct RestRequest {
  std::string method;  // GET, POST, PATCH or DELETE
  std::string table;
  std::multimap<std::string, std::string> params;
  std::string range;   // Range header
  std::string prefer;  // Prefer header
  std::string accept;  // Accept header
  std::string body;
};

struct RestResponse {
  int status = 200;
  std::string body;
  std::map<std::string, std::string> headers;
};

class RestService {
 public:
  RestService(DbPool& pool, const SchemaCatalog& catalog, long maxRows)
      : pool_(pool), catalog_(catalog), maxRows_(maxRows) {}

  // Never throws: every failure becomes a PostgREST error answer (503 when the database cannot
  // be reached).
  RestResponse handle(const Caller& caller, const RestRequest& request);

 private:
  RestResponse run(const Caller& caller, const RestRequest& request);

  DbPool& pool_;
  const SchemaCatalog& catalog_;
  const long maxRows_;
};

}  // namespace marovi::localcloud
