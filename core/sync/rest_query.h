// RestQuery — one request to the cloud's table interface (PostgREST), built step by step:
//
//   RestQuery("batches").select("*").eq("branch_id", id).gt("updated_at", mark)
//       .order("updated_at").order("id").range(0, 999)
//
// Values are always URL-encoded into the filter, never spliced raw. `toRequest` makes the HTTP
// request for a base URL; the client adds the keys. A value type: copy and build freely.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/base/http_transport.h"

namespace marovi {

class RestQuery {
 public:
  explicit RestQuery(std::string table) : table_(std::move(table)) {}

  RestQuery& select(const std::string& columns);
  RestQuery& eq(const std::string& column, const nlohmann::json& value);
  RestQuery& neq(const std::string& column, const nlohmann::json& value);
  RestQuery& gt(const std::string& column, const nlohmann::json& value);
  RestQuery& gte(const std::string& column, const nlohmann::json& value);
  RestQuery& lt(const std::string& column, const nlohmann::json& value);
  RestQuery& isNull(const std::string& column);
  RestQuery& in(const std::string& column, const std::vector<std::string>& values);
  RestQuery& order(const std::string& column, bool ascending = true);
  RestQuery& limit(int rows);
  RestQuery& offset(int rows);

  // Writes. `returning` asks the server to answer the written rows.
  RestQuery& insert(nlohmann::json rows, bool returning = true);
  RestQuery& upsert(nlohmann::json rows, const std::string& onConflict = "id",
                    bool returning = false);
  RestQuery& update(nlohmann::json values, bool returning = true);
  RestQuery& remove();

  const std::string& table() const { return table_; }
  HttpRequest toRequest(const std::string& baseUrl) const;

 private:
  RestQuery& filter(const std::string& column, const std::string& op, const nlohmann::json& value);

  std::string table_;
  std::string method_ = "GET";
  std::vector<std::pair<std::string, std::string>> query_;
  std::vector<std::string> order_;
  std::vector<std::string> prefer_;
  std::optional<nlohmann::json> body_;
};

}  // namespace marovi
