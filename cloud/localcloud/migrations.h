// Brings a database up to date: the local cloud's bootstrap script once, then every `.sql` file
// of the migrations folder in name order, each once, each in its own transaction. What has been
// applied is recorded in `localcloud.applied_migrations`. One caller at a time per database.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "cloud/localcloud/pg.h"

namespace marovi::localcloud {

// Returns the names of the scripts applied by this call. Throws marovi::Error when a file cannot
// be read, DbError (with the file name in front of the message) when a script fails.
std::vector<std::string> applyMigrations(PgConnection& connection,
                                         const std::filesystem::path& bootstrapFile,
                                         const std::filesystem::path& migrationsDir);

}  // namespace marovi::localcloud
