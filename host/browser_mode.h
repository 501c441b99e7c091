// Browser mode: serves the app on a loopback address to the browser on this computer, prints
// the line with the URL to open (which carries the per-run token) and serves until SIGINT or
// SIGTERM; then shuts the core down.
//
// Thread safety: call from the main thread, once.
#pragma once

#include <ostream>

#include "core/api/core.h"
#include "host/command_line.h"
#include "host/file_table.h"

namespace marovi::host {

// Serves until stopped; returns the exit status. Writes "Open http://127.0.0.1:PORT/?token=..."
// to `out`. Throws marovi::Error when the address cannot be bound.
int runBrowserMode(Core& core, const FileTable& files, const ListenAddress& address,
                   std::ostream& out);

}  // namespace marovi::host
