// The local tables, created and upgraded at every opening. There is no version number: tables
// and indexes are created only when missing and the upgrade columns only when absent, so the
// procedure is safe to repeat on a database of any earlier layout. A first-run device (no
// operators, no "branch_id" setting) gets a new branch identifier.
//
// Runs on the caller's raw connection inside one transaction; throws marovi::Error (with the
// engine's message) when a table cannot be created. Not thread-safe: the caller holds the
// connection.
#pragma once

struct sqlite3;

namespace marovi {

void createSchema(sqlite3* db);

}  // namespace marovi
