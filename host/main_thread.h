// The one way work comes back to the GTK main thread: only that thread touches GTK and WebKit.
// Thread safety: runOnMainThread may be called from any thread.
#pragma once

#include <functional>

namespace marovi::host {

// Queues the task to run on the GTK main loop (the default main context). A task's exception
// is logged and goes no further. Tasks still queued when the loop has ended never run.
void runOnMainThread(std::function<void()> task);

}  // namespace marovi::host
