// Window mode: the GTK application with the one main window, whose page is served from the
// app scheme. Builds the window, runs the setup step ("main window not found" is fatal), and
// runs the event loop until the window is closed (or SIGINT / SIGTERM closes it); closing the
// window shuts the core down.
//
// Thread safety: call from the process's main thread, which becomes the GTK main thread.
#pragma once

#include <string>

#include "core/api/core.h"
#include "host/file_table.h"

namespace marovi::host {

// True when a display is available (DISPLAY or WAYLAND_DISPLAY set).
bool hasDisplay();

// Runs the window until it closes and returns the exit status (0 when closed normally).
// `selfTestProbeUrl` non-empty runs the self-test (self_test.h). Throws marovi::Error when the
// display cannot be opened or the application fails to run.
int runWindowMode(Core& core, const FileTable& files, const std::string& selfTestProbeUrl);

}  // namespace marovi::host
