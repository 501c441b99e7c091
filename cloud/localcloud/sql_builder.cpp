/*
 * Builds one parameterised statement per REST request. Each public builder looks up its table with
 * requireTable. A Builder then collects the parameters, checks column names against the TableInfo,
 * and writes the projection, WHERE and ORDER BY over alias t0. Embedded resources recurse through
 * the catalogue's relationships, each under a fresh alias. Reads wrap the select in json_agg plus
 * a count. Insert, update and delete end in RETURNING t0.*, and answerRows gives them the same two
 * columns. finish() moves the parameter list out, and each public function creates and finishes
 * exactly one Builder.
 */
#include "cloud/localcloud/sql_builder.h"

#include <set>

namespace marovi::localcloud {
namespace {

// Embedded double quotes are doubled, so a"b becomes "a""b". Any name can then be used as an
// identifier without ending the quote.
std::string quoted(const std::string& identifier) {
  std::string out = "\"";
  for (char c : identifier) {
    out.push_back(c);
    if (c == '"') out.push_back('"');
  }
  return out + "\"";
}

// Every table is addressed in the public schema, whatever the search path.
std::string qualified(const std::string& table) { return "\"public\"." + quoted(table); }

// Builds one statement: collects parameters and hands out unique aliases for nested levels.
class Builder {
 public:
  explicit Builder(const SchemaCatalog& catalog) : catalog_(catalog) {}

  // Placeholder numbers are positions in params_, starting at $1. They therefore match the list,
  // whatever order the text pieces are concatenated in.
  std::string param(SqlParam value) {
    params_.push_back(std::move(value));
    return "$" + std::to_string(params_.size());
  }

  // The counter is shared by the whole statement, not kept per level. The first embed is t1, a
  // sibling or nested embed t2, and so on, so every correlated subquery names its parent
  // unambiguously.
  std::string nextAlias() { return "t" + std::to_string(aliasCount_++); }

  // Returns the catalogue's own string, so only names present in the table ever reach the SQL
  // text. Any other name throws.
  const std::string& column(const TableInfo& table, const std::string& name) {
    for (const auto& existing : table.columns) {
      if (existing == name) return existing;
    }
    throw QueryError("column " + table.name + "." + name + " does not exist", "42703");
  }

  // The select list over rows of `table` named `alias`, embeds as nested JSON.
  std::string projection(const TableInfo& table, const std::string& alias,
                         const std::vector<SelectItem>& items) {
    // With no select items, every column is listed under its own name. A "*" item does the same
    // but can be mixed with named columns and embeds.
    std::vector<std::string> parts;
    if (items.empty()) {
      for (const auto& name : table.columns) parts.push_back(alias + "." + quoted(name));
    }
    for (const auto& item : items) {
      if (item.embed) {
        parts.push_back(embed(table, alias, item) + " AS " + quoted(item.key()));
      } else if (item.name == "*") {
        for (const auto& name : table.columns) parts.push_back(alias + "." + quoted(name));
      } else {
        parts.push_back(alias + "." + quoted(column(table, item.name)) + " AS " +
                        quoted(item.key()));
      }
    }
    return join(parts, ", ");
  }

  std::string where(const TableInfo& table, const std::string& alias,
                    const std::vector<Filter>& filters) {
    // No filters gives an empty string, so no WHERE is emitted. Several filters are joined with
    // AND.
    if (filters.empty()) return "";
    std::vector<std::string> conditions;
    for (const auto& filter : filters) conditions.push_back(condition(table, alias, filter));
    return " WHERE " + join(conditions, " AND ");
  }

  std::string orderBy(const TableInfo& table, const std::string& alias,
                      const std::vector<OrderTerm>& terms) {
    if (terms.empty()) return "";
    std::vector<std::string> parts;
    for (const auto& term : terms) {
      std::string part =
          alias + "." + quoted(column(table, term.column)) + (term.descending ? " DESC" : " ASC");
      // When nullsFirst is unset, no NULLS clause is written and the database default applies.
      if (term.nullsFirst) part += *term.nullsFirst ? " NULLS FIRST" : " NULLS LAST";
      parts.push_back(part);
    }
    return " ORDER BY " + join(parts, ", ");
  }

  SqlStatement finish(std::string text) { return {std::move(text), std::move(params_)}; }

  static std::string join(const std::vector<std::string>& parts, const std::string& separator) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? separator : "") + parts[i];
    return out;
  }

 private:
  // An unknown target table and a missing or ambiguous relationship both end in PGRST200. Example:
  // embedding branches in orders via orders.branch_id → branches.id is to-one and correlates with
  // t1."id" = t0."branch_id". Embedding orders in branches is to-many and correlates with
  // t1."branch_id" = t0."id".
  std::string embed(const TableInfo& parent, const std::string& parentAlias,
                    const SelectItem& item) {
    const TableInfo* target = catalog_.table(item.name);
    auto relation = target ? catalog_.relationship(parent.name, item.name, item.hint)
                           : std::optional<Relationship>();
    if (!relation) {
      throw QueryError("Could not find a relationship between '" + parent.name + "' and '" +
                           item.name + "' in the schema cache",
                       "PGRST200");
    }
    std::string alias = nextAlias();
    std::string inner = "SELECT " + projection(*target, alias, item.children) + " FROM " +
                        qualified(target->name) + " " + alias + " WHERE ";
    const ForeignKey& key = relation->key;
    if (relation->toOne) {
      inner +=
          alias + "." + quoted(key.toColumn) + " = " + parentAlias + "." + quoted(key.fromColumn);
      // to_json of a subquery that yields no row is NULL, so a to-one embed without a match
      // answers null.
      return "(SELECT to_json(_e) FROM (" + inner + ") _e)";
    }
    inner +=
        alias + "." + quoted(key.fromColumn) + " = " + parentAlias + "." + quoted(key.toColumn);
    // json_agg over zero rows is NULL; coalesce turns that into an empty array, so a to-many embed
    // is always a list.
    return "coalesce((SELECT json_agg(_e) FROM (" + inner + ") _e), '[]'::json)";
  }

  std::string condition(const TableInfo& table, const std::string& alias, const Filter& filter) {
    // The column is validated first. Every operand then goes into a parameter, never into the
    // text.
    std::string target = alias + "." + quoted(column(table, filter.column));
    std::string text;
    switch (filter.op) {
      case FilterOp::kEq:
        text = target + " = " + param(filter.values[0]);
        break;
      case FilterOp::kNeq:
        text = target + " <> " + param(filter.values[0]);
        break;
      case FilterOp::kGt:
        text = target + " > " + param(filter.values[0]);
        break;
      case FilterOp::kGte:
        text = target + " >= " + param(filter.values[0]);
        break;
      case FilterOp::kLt:
        text = target + " < " + param(filter.values[0]);
        break;
      case FilterOp::kLte:
        text = target + " <= " + param(filter.values[0]);
        break;
      case FilterOp::kLike:
      case FilterOp::kIlike: {
        // Only '*' is translated, so "para*" becomes "para%". A literal '%' or '_' in the value
        // keeps its SQL wildcard meaning.
        std::string pattern = filter.values[0];
        for (char& c : pattern) {
          if (c == '*') c = '%';
        }
        text = target + (filter.op == FilterOp::kLike ? " LIKE " : " ILIKE ") + param(pattern);
        break;
      }
      case FilterOp::kIn: {
        std::vector<std::string> placeholders;
        for (const auto& value : filter.values) placeholders.push_back(param(value));
        // An empty list becomes "false", because "IN ()" is not valid SQL. This way in.() matches
        // no row.
        text = placeholders.empty() ? "false" : target + " IN (" + join(placeholders, ", ") + ")";
        break;
      }
      case FilterOp::kIs:
        // The operand was checked by the parser to be one of these three words.
        text = target + (filter.values[0] == "null"   ? " IS NULL"
                         : filter.values[0] == "true" ? " IS TRUE"
                                                      : " IS FALSE");
        break;
    }
    // Negation wraps the whole condition. For example, not.is.null gives NOT (t0."x" IS NULL).
    return filter.negated ? "NOT (" + text + ")" : text;
  }

  const SchemaCatalog& catalog_;
  std::vector<SqlParam> params_;
  int aliasCount_ = 1;  // t0 is the request's own table
};

// Wraps a data-changing statement that ends in "RETURNING t0.*" so it answers like a select.
std::string answerRows(const std::string& mutation, const std::string& projection) {
  // The change runs once inside the CTE. The outer select reads its rows under alias t0, so a
  // projection with embeds correlates exactly as in buildSelect. If no row changed, coalesce gives
  // '[]' and the count is 0.
  return "WITH _m AS (" + mutation + ") SELECT coalesce(json_agg(_r), '[]')::text, count(*) " +
         "FROM (SELECT " + projection + " FROM _m t0) _r";
}

// Collects the union of keys over all rows in first-seen order, without repeats. For example,
// [{"a":1},{"b":2,"a":3}] gives a, b. A row that lacks a listed key inserts NULL there, not the
// column default.
std::vector<std::string> bodyColumns(const TableInfo& table, const nlohmann::json& rows) {
  std::vector<std::string> columns;
  std::set<std::string> seen;
  for (const auto& row : rows) {
    if (!row.is_object()) throw QueryError("the body must hold JSON objects", "PGRST102");
    for (const auto& [name, value] : row.items()) {
      if (!table.hasColumn(name)) {
        throw QueryError(
            "Could not find the '" + name + "' column of '" + table.name + "' in the schema cache",
            "PGRST204");
      }
      if (seen.insert(name).second) columns.push_back(name);
    }
  }
  return columns;
}

}  // namespace

const TableInfo& requireTable(const SchemaCatalog& catalog, const std::string& table) {
  const TableInfo* info = catalog.table(table);
  if (!info) {
    // Unlike the other builder errors, an unknown table answers 404.
    throw QueryError("Could not find the table 'public." + table + "' in the schema cache",
                     "PGRST205", 404);
  }
  return *info;
}

SqlStatement buildSelect(const SchemaCatalog& catalog, const std::string& table,
                         const ReadQuery& query, long maxRows) {
  const TableInfo& info = requireTable(catalog, table);
  Builder builder(catalog);
  std::string text = "SELECT coalesce(json_agg(_r), '[]')::text, count(*) FROM (SELECT " +
                     builder.projection(info, "t0", query.select) + " FROM " + qualified(table) +
                     " t0" + builder.where(info, "t0", query.filters) +
                     builder.orderBy(info, "t0", query.order);
  // The request's limit is capped by maxRows. A limit of 5000 with maxRows 1000 gives 1000, and no
  // limit gives 1000.
  long limit = query.limit ? std::min(*query.limit, maxRows) : maxRows;
  text += " LIMIT " + builder.param(std::to_string(limit));
  // count(*) counts the rows of this page after LIMIT and OFFSET. The total number of matches
  // comes from buildCount.
  text += " OFFSET " + builder.param(std::to_string(query.offset)) + ") _r";
  return builder.finish(text);
}

// Filters only, with no projection, order or limit, so the count covers every matching row.
SqlStatement buildCount(const SchemaCatalog& catalog, const std::string& table,
                        const ReadQuery& query) {
  const TableInfo& info = requireTable(catalog, table);
  Builder builder(catalog);
  return builder.finish("SELECT count(*) FROM " + qualified(table) + " t0" +
                        builder.where(info, "t0", query.filters));
}

SqlStatement buildInsert(const SchemaCatalog& catalog, const std::string& table,
                         const ReadQuery& query, const nlohmann::json& body, const Prefer& prefer) {
  const TableInfo& info = requireTable(catalog, table);
  Builder builder(catalog);
  // A single object is treated as a one-element array. The whole array travels as one JSON
  // parameter, and json_populate_recordset converts it to the table's column types.
  nlohmann::json rows = body.is_array() ? body : nlohmann::json::array({body});
  std::vector<std::string> columns = bodyColumns(info, rows);
  std::vector<std::string> names;
  for (const auto& column : columns) names.push_back(quoted(column));
  std::string mutation = "INSERT INTO " + qualified(table) + " AS t0 ";
  // An object with no keys inserts one row of defaults.
  if (columns.empty()) {
    mutation += "DEFAULT VALUES";
  } else {
    mutation += "(" + Builder::join(names, ", ") + ") SELECT " + Builder::join(names, ", ") +
                " FROM json_populate_recordset(NULL::" + qualified(table) + ", " +
                builder.param(rows.dump()) + "::json) _in";
  }
  if (prefer.resolution != Prefer::Resolution::kNone) {
    std::vector<std::string> conflict;
    // Conflict columns are validated like any other column. Without on_conflict, the primary key
    // is used.
    for (const auto& column : query.onConflict.empty() ? info.primaryKey : query.onConflict) {
      conflict.push_back(quoted(builder.column(info, column)));
    }
    mutation += " ON CONFLICT (" + Builder::join(conflict, ", ") + ")";
    // An empty body leaves nothing to set, so it also falls back to DO NOTHING. Example of the
    // update form: the body {"id":1,"name":"x"} with a merging resolution gives DO UPDATE SET "id"
    // = EXCLUDED."id", "name" = EXCLUDED."name".
    if (prefer.resolution == Prefer::Resolution::kIgnoreDuplicates || columns.empty()) {
      mutation += " DO NOTHING";
    } else {
      std::vector<std::string> assignments;
      for (const auto& name : names) assignments.push_back(name + " = EXCLUDED." + name);
      mutation += " DO UPDATE SET " + Builder::join(assignments, ", ");
    }
  }
  mutation += " RETURNING t0.*";
  return builder.finish(answerRows(mutation, builder.projection(info, "t0", query.select)));
}

SqlStatement buildUpdate(const SchemaCatalog& catalog, const std::string& table,
                         const ReadQuery& query, const nlohmann::json& body) {
  const TableInfo& info = requireTable(catalog, table);
  Builder builder(catalog);
  if (!body.is_object() || body.empty()) {
    throw QueryError("the body of an update must be a JSON object with columns", "PGRST102");
  }
  std::vector<std::string> assignments;
  for (const auto& column : bodyColumns(info, nlohmann::json::array({body}))) {
    // Only the keys in the body are assigned, so every other column keeps its value.
    assignments.push_back(quoted(column) + " = _b." + quoted(column));
  }
  // Created before where() runs, so the body is $1 and the filter values follow it.
  std::string bodyParam = builder.param(body.dump());
  std::string mutation =
      "UPDATE " + qualified(table) + " AS t0 SET " + Builder::join(assignments, ", ") +
      " FROM json_populate_record(NULL::" + qualified(table) + ", " + bodyParam + "::json) _b" +
      builder.where(info, "t0", query.filters) + " RETURNING t0.*";
  return builder.finish(answerRows(mutation, builder.projection(info, "t0", query.select)));
}

SqlStatement buildDelete(const SchemaCatalog& catalog, const std::string& table,
                         const ReadQuery& query) {
  const TableInfo& info = requireTable(catalog, table);
  Builder builder(catalog);
  // As with update, no filters means every row is deleted and returned.
  std::string mutation = "DELETE FROM " + qualified(table) + " AS t0" +
                         builder.where(info, "t0", query.filters) + " RETURNING t0.*";
  return builder.finish(answerRows(mutation, builder.projection(info, "t0", query.select)));
}

}  // namespace marovi::localcloud
