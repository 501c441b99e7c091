// The tables, columns and single-column foreign keys of the `public` schema, read once from
// information_schema. Request table and column names are checked against it before they reach
// SQL. Immutable after load: any thread may read it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cloud/localcloud/pg.h"

namespace marovi::localcloud {

struct ForeignKey {
  std::string constraintName;
  std::string fromTable;
  std::string fromColumn;
  std::string toTable;
  std::string toColumn;
};

struct TableInfo {
  std::string name;
  std::vector<std::string> columns;  // in table order
  std::vector<std::string> primaryKey;
  bool hasColumn(const std::string& column) const;
};

// How an embedded resource joins its parent row.
struct Relationship {
  ForeignKey key;
  bool toOne;  // true: the parent holds the key (one row or null); false: a list of child rows
};

class SchemaCatalog {
 public:
  // Reads the schema; throws DbError.
  static SchemaCatalog load(PgConnection& connection);

  const TableInfo* table(const std::string& name) const;
  std::vector<std::string> tableNames() const;

  // The relationship from `parent` to `target`. `hint` (may be empty) names the foreign-key
  // column or constraint when several keys join the two tables. Nullopt when none or more than
  // one relationship fits.
  std::optional<Relationship> relationship(const std::string& parent, const std::string& target,
                                           const std::string& hint) const;

 private:
  std::map<std::string, TableInfo> tables_;
  std::vector<ForeignKey> foreignKeys_;
};

}  // namespace marovi::localcloud
