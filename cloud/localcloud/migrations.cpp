/*
 * Applies SQL scripts over one connection, recording each by name in localcloud.applied_migrations
 * so later runs skip it. applyMigrations first creates that schema and table if absent. It then
 * runs the bootstrap file under the fixed name "bootstrap", followed by the folder's .sql files
 * sorted by path. applyOnce runs a script and inserts its record inside one transaction.
 */
#include "cloud/localcloud/migrations.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace marovi::localcloud {
namespace {

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw marovi::Error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void applyOnce(PgConnection& connection, const std::string& name, const std::filesystem::path& file,
               std::vector<std::string>& applied) {
  auto done =
      connection.exec("SELECT 1 FROM localcloud.applied_migrations WHERE name = $1", {name});
  // The record is checked before the file is read, so an already applied bootstrap file need not
  // exist on disk.
  if (done.rows() > 0) return;
  std::string script = readFile(file);
  PgTransaction transaction(connection);
  try {
    connection.execScript(script);
  } catch (const DbError& error) {
    // Rethrown with the script name in front, keeping the SQLSTATE, detail and hint.
    throw DbError(name + ": " + error.what(), error.sqlstate(), error.detail(), error.hint());
  }
  connection.exec("INSERT INTO localcloud.applied_migrations (name) VALUES ($1)", {name});
  transaction.commit();
  applied.push_back(name);
}

}  // namespace

std::vector<std::string> applyMigrations(PgConnection& connection,
                                         const std::filesystem::path& bootstrapFile,
                                         const std::filesystem::path& migrationsDir) {
  connection.execScript(
      "CREATE SCHEMA IF NOT EXISTS localcloud;"
      "CREATE TABLE IF NOT EXISTS localcloud.applied_migrations ("
      " name text PRIMARY KEY, applied_at timestamptz NOT NULL DEFAULT now())");
  std::vector<std::string> applied;
  applyOnce(connection, "bootstrap", bootstrapFile, applied);
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(migrationsDir)) {
    if (entry.is_regular_file() && entry.path().extension() == ".sql") files.push_back(entry);
  }
  // All paths share one folder, so this orders by file name; a numeric prefix decides the order.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) applyOnce(connection, file.filename().string(), file, applied);
  return applied;
}

}  // namespace marovi::localcloud
