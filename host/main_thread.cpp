/*
 * Moves work onto the GTK main thread. Each task is heap-allocated as a std::function and handed
 * to the default GLib main context; runTask calls it once and deleteTask frees it.
 */
#include "host/main_thread.h"

#include <glib.h>

#include <exception>

#include "core/base/log.h"

namespace marovi::host {
namespace {

gboolean runTask(gpointer data) {
  try {
    (*static_cast<std::function<void()>*>(data))();
  } catch (const std::exception& e) {
    logger().error("Main-thread task failed: {}", e.what());
  } catch (...) {
    logger().error("Main-thread task failed with an unknown exception");
  }
  // One-shot: G_SOURCE_REMOVE stops the source, and GLib then calls deleteTask on the data.
  return G_SOURCE_REMOVE;
}

void deleteTask(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void runOnMainThread(std::function<void()> task) {
  // If the calling thread already owns the default context, g_main_context_invoke_full runs the
  // task at once instead of queuing it.
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, &runTask,
                             new std::function<void()>(std::move(task)), &deleteTask);
}

}  // namespace marovi::host
