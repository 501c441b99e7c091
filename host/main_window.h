// The main window: label "main", title "Marovi POS", 1200 x 800 centred, at least 1024 x 600,
// resizable with normal decorations, showing one web view. The registry maps window labels to
// windows so the setup step can look the main window up.
//
// Thread safety: everything here runs on the GTK main thread.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <string>

namespace marovi::host {

inline constexpr const char* kMainWindowLabel = "main";
inline constexpr int kWindowWidth = 1200;
inline constexpr int kWindowHeight = 800;
inline constexpr int kMinWindowWidth = 1024;
inline constexpr int kMinWindowHeight = 600;

class WindowRegistry {
 public:
  void add(const std::string& label, GtkWindow* window);
  void remove(const std::string& label);
  // The window with the label, or nullptr.
  GtkWindow* find(const std::string& label) const;

 private:
  std::map<std::string, GtkWindow*> windows_;
};

// Creates the main window of the application with a web view of the context loading
// `startUri`, and records it in the registry under "main" until it is destroyed. The window is
// not shown yet. Returns the window's web view.
WebKitWebView* createMainWindow(GtkApplication* app, WebKitWebContext* context,
                                const std::string& startUri, WindowRegistry& registry);

}  // namespace marovi::host
