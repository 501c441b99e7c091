/*
 * Builds a single PostgREST request through chained calls. Filters, limits and write options are
 * appended in call order to `query_`. Orderings gather in `order_`, and Prefer values in
 * `prefer_`. Write calls set the method and body. `toRequest` then joins these into one URL, with
 * every name and value percent-encoded, plus the headers.
 */
#include "core/sync/rest_query.h"

namespace marovi {
namespace {

// Strings go in without quotes, booleans as true or false, null as "null", and numbers or anything
// else as their JSON text. So eq("id", 5) gives "eq.5" and isNull gives "is.null".
std::string valueText(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  if (value.is_null()) return "null";
  return value.dump();
}

// A list member in PostgREST's syntax: double-quoted so commas and brackets stay inside it.
std::string quoted(const std::string& value) {
  std::string out = "\"";
  for (char c : value) {
    // Backslash-escapes quotes and backslashes, so a"b becomes "a\"b".
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

RestQuery& RestQuery::select(const std::string& columns) {
  query_.emplace_back("select", columns);
  return *this;
}

RestQuery& RestQuery::filter(const std::string& column, const std::string& op,
                             const nlohmann::json& value) {
  // Pairs keep call order, and a column may appear more than once.
  query_.emplace_back(column, op + "." + valueText(value));
  return *this;
}

RestQuery& RestQuery::eq(const std::string& c, const nlohmann::json& v) { return filter(c, "eq", v); }
RestQuery& RestQuery::neq(const std::string& c, const nlohmann::json& v) { return filter(c, "neq", v); }
RestQuery& RestQuery::gt(const std::string& c, const nlohmann::json& v) { return filter(c, "gt", v); }
RestQuery& RestQuery::gte(const std::string& c, const nlohmann::json& v) { return filter(c, "gte", v); }
RestQuery& RestQuery::lt(const std::string& c, const nlohmann::json& v) { return filter(c, "lt", v); }
RestQuery& RestQuery::isNull(const std::string& c) { return filter(c, "is", nullptr); }

RestQuery& RestQuery::in(const std::string& column, const std::vector<std::string>& values) {
  std::string list;
  // {"o1","o2"} gives in.("o1","o2"); an empty list gives in.().
  for (const auto& value : values) list += (list.empty() ? "" : ",") + quoted(value);
  query_.emplace_back(column, "in.(" + list + ")");
  return *this;
}

RestQuery& RestQuery::order(const std::string& column, bool ascending) {
  // Orderings are kept apart and sent as one `order` parameter after all the others, e.g.
  // order("updated_at").order("id") gives updated_at.asc,id.asc.
  order_.push_back(column + (ascending ? ".asc" : ".desc"));
  return *this;
}

RestQuery& RestQuery::limit(int rows) {
  query_.emplace_back("limit", std::to_string(rows));
  return *this;
}

RestQuery& RestQuery::offset(int rows) {
  query_.emplace_back("offset", std::to_string(rows));
  return *this;
}

RestQuery& RestQuery::insert(nlohmann::json rows, bool returning) {
  method_ = "POST";
  body_ = std::move(rows);
  // Prefer values accumulate, so a second write call adds to the header instead of replacing it.
  prefer_.push_back(returning ? "return=representation" : "return=minimal");
  return *this;
}

RestQuery& RestQuery::upsert(nlohmann::json rows, const std::string& onConflict, bool returning) {
  method_ = "POST";
  body_ = std::move(rows);
  query_.emplace_back("on_conflict", onConflict);
  // merge-duplicates together with on_conflict turns the POST into an upsert on that column.
  prefer_.push_back("resolution=merge-duplicates");
  prefer_.push_back(returning ? "return=representation" : "return=minimal");
  return *this;
}

RestQuery& RestQuery::update(nlohmann::json values, bool returning) {
  method_ = "PATCH";
  body_ = std::move(values);
  prefer_.push_back(returning ? "return=representation" : "return=minimal");
  return *this;
}

RestQuery& RestQuery::remove() {
  method_ = "DELETE";
  return *this;
}

HttpRequest RestQuery::toRequest(const std::string& baseUrl) const {
  HttpRequest request;
  request.method = method_;
  // The table name is percent-encoded as well.
  request.url = baseUrl + "/rest/v1/" + urlEncode(table_);
  std::string query;
  auto add = [&](const std::string& name, const std::string& value) {
    // The first parameter opens with "?" and later ones with "&". Encoding turns the quotes,
    // commas and brackets of an `in` list into %22, %2C, %28 and %29.
    query += (query.empty() ? "?" : "&") + urlEncode(name) + "=" + urlEncode(value);
  };
  for (const auto& [name, value] : query_) add(name, value);
  if (!order_.empty()) {
    std::string joined;
    for (const auto& part : order_) joined += (joined.empty() ? "" : ",") + part;
    add("order", joined);
  }
  request.url += query;
  if (!prefer_.empty()) {
    std::string joined;
    for (const auto& part : prefer_) joined += (joined.empty() ? "" : ",") + part;
    request.headers["Prefer"] = joined;
  }
  // Only write calls set a body, so GET and DELETE requests get neither a body nor a Content-Type.
  if (body_) {
    request.headers["Content-Type"] = "application/json";
    request.body = body_->dump();
  }
  return request;
}

}  // namespace marovi
