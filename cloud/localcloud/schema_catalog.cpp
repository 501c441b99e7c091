/*
 * Reads the public schema's base tables with their columns in declared order, their primary-key
 * columns and their single-column foreign keys, then answers lookups from memory. load runs three
 * queries in order. The column query creates each table entry, so primary-key rows for tables it
 * did not see are dropped. relationship finds the foreign key linking two tables in either
 * direction, and answers only when exactly one key matches.
 */
#include "cloud/localcloud/schema_catalog.h"

#include <algorithm>

namespace marovi::localcloud {

bool TableInfo::hasColumn(const std::string& column) const {
  // A linear scan over the column list.
  return std::find(columns.begin(), columns.end(), column) != columns.end();
}

SchemaCatalog SchemaCatalog::load(PgConnection& connection) {
  SchemaCatalog catalog;
  auto columns = connection.exec(
      "SELECT c.table_name, c.column_name FROM information_schema.columns c "
      "JOIN information_schema.tables t ON t.table_schema = c.table_schema "
      " AND t.table_name = c.table_name "
      "WHERE c.table_schema = 'public' AND t.table_type = 'BASE TABLE' "
      "ORDER BY c.table_name, c.ordinal_position");
  for (int row = 0; row < columns.rows(); ++row) {
    // operator[] creates the table's entry at its first column. Later rows append to it in ordinal
    // order.
    auto& table = catalog.tables_[columns.text(row, 0)];
    table.name = columns.text(row, 0);
    table.columns.push_back(columns.text(row, 1));
  }
  auto keys = connection.exec(
      "SELECT tc.table_name, kcu.column_name, tc.constraint_type, tc.constraint_name "
      "FROM information_schema.table_constraints tc "
      "JOIN information_schema.key_column_usage kcu ON kcu.constraint_schema = "
      " tc.constraint_schema AND kcu.constraint_name = tc.constraint_name "
      "WHERE tc.table_schema = 'public' AND tc.constraint_type = 'PRIMARY KEY' "
      "ORDER BY tc.table_name, kcu.ordinal_position");
  for (int row = 0; row < keys.rows(); ++row) {
    auto found = catalog.tables_.find(keys.text(row, 0));
    // Key columns arrive in key order, so composite primary keys keep their column order.
    if (found != catalog.tables_.end()) found->second.primaryKey.push_back(keys.text(row, 1));
  }
  // pg_constraint gives the referenced column directly; composite keys are not used here.
  auto foreign = connection.exec(
      "SELECT con.conname, src.relname, sa.attname, dst.relname, da.attname "
      "FROM pg_constraint con "
      "JOIN pg_class src ON src.oid = con.conrelid "
      "JOIN pg_class dst ON dst.oid = con.confrelid "
      "JOIN pg_namespace ns ON ns.oid = src.relnamespace AND ns.nspname = 'public' "
      "JOIN pg_namespace nd ON nd.oid = dst.relnamespace AND nd.nspname = 'public' "
      "JOIN pg_attribute sa ON sa.attrelid = con.conrelid AND sa.attnum = con.conkey[1] "
      "JOIN pg_attribute da ON da.attrelid = con.confrelid AND da.attnum = con.confkey[1] "
      "WHERE con.contype = 'f' AND array_length(con.conkey, 1) = 1 ORDER BY con.conname");
  for (int row = 0; row < foreign.rows(); ++row) {
    catalog.foreignKeys_.push_back({foreign.text(row, 0), foreign.text(row, 1),
                                    foreign.text(row, 2), foreign.text(row, 3),
                                    foreign.text(row, 4)});
  }
  return catalog;
}

const TableInfo* SchemaCatalog::table(const std::string& name) const {
  auto found = tables_.find(name);
  return found == tables_.end() ? nullptr : &found->second;
}

std::vector<std::string> SchemaCatalog::tableNames() const {
  std::vector<std::string> names;
  for (const auto& [name, info] : tables_) names.push_back(name);
  return names;
}

std::optional<Relationship> SchemaCatalog::relationship(const std::string& parent,
                                                        const std::string& target,
                                                        const std::string& hint) const {
  std::vector<Relationship> candidates;
  for (const auto& key : foreignKeys_) {
    // A key from parent to target is recorded with true and the reverse direction with false. A
    // non-empty hint must equal the key's column or constraint name, as supplier_id does for
    // accounts!supplier_id.
    if (key.fromTable == parent && key.toTable == target &&
        (hint.empty() || hint == key.fromColumn || hint == key.constraintName)) {
      candidates.push_back({key, true});
    } else if (key.fromTable == target && key.toTable == parent &&
               (hint.empty() || hint == key.fromColumn || hint == key.constraintName)) {
      candidates.push_back({key, false});
    }
  }
  // No match or several matches give nullopt. For example, two keys from one table to accounts
  // with no hint leave the embed unresolved.
  if (candidates.size() != 1) return std::nullopt;
  return candidates.front();
}

}  // namespace marovi::localcloud
