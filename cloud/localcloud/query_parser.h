// Parses the PostgREST query language of a request into plain structures: the `select` list with
// embedded resources, filters (`col=op.value`), `order`, `limit`/`offset`, the `Range` header,
// `on_conflict` and the `Prefer` header. Nothing here touches SQL; names are checked later
// against the schema. Pure functions; any thread may call them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/base/error.h"

namespace marovi::localcloud {

// A request that cannot be answered as asked; `status()` is the HTTP status (400 unless said).
class QueryError : public marovi::Error {
 public:
  QueryError(const std::string& message, std::string code = "PGRST100", int status = 400)
      : marovi::Error(message, status), code_(std::move(code)) {}
  const std::string& code() const { return code_; }

 private:
  std::string code_;
};

// One entry of a select list: a column, `*`, or an embedded table with its own list
// (`accounts!seller_id(name)`, optionally `alias:table(...)`).
struct SelectItem {
  std::string name;   // column name, "*" or embedded table name
  std::string alias;  // key in the answer; empty means `name`
  bool embed = false;
  std::string hint;  // foreign-key column or constraint after '!'
  std::vector<SelectItem> children;
  const std::string& key() const { return alias.empty() ? name : alias; }
};

enum class FilterOp { kEq, kNeq, kGt, kGte, kLt, kLte, kLike, kIlike, kIn, kIs };

struct Filter {
  std::string column;
  FilterOp op = FilterOp::kEq;
  bool negated = false;
  std::vector<std::string> values;  // one value, the list of `in`, or null/true/false for `is`
};

struct OrderTerm {
  std::string column;
  bool descending = false;
  std::optional<bool> nullsFirst;
};

struct ReadQuery {
  std::vector<SelectItem> select;  // empty means every column
  std::vector<Filter> filters;
  std::vector<OrderTerm> order;
  std::optional<long> limit;
  long offset = 0;
  std::vector<std::string> onConflict;
};

struct Prefer {
  enum class Resolution { kNone, kMergeDuplicates, kIgnoreDuplicates };
  bool returnRepresentation = false;
  Resolution resolution = Resolution::kNone;
  bool countExact = false;
};

// Parses a select list such as "id,name,products(id,generic_name)". Throws QueryError.
std::vector<SelectItem> parseSelect(const std::string& text);
// Parses one filter, the key being the column and the value "[not.]op.operand". Throws QueryError.
Filter parseFilter(const std::string& column, const std::string& value);
// Parses "col.desc.nullslast,other". Throws QueryError.
std::vector<OrderTerm> parseOrder(const std::string& text);
// Reads every query parameter (reserved words and filters) and the Range header (may be empty).
// Throws QueryError.
ReadQuery parseQuery(const std::multimap<std::string, std::string>& params,
                     const std::string& rangeHeader);
// Reads a Prefer header; unknown preferences are ignored as PostgREST does.
Prefer parsePrefer(const std::string& header);

}  // namespace marovi::localcloud
