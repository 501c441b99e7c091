/*
 * Builds the app's main window: a GTK application window holding one WebKit view that loads the
 * start URI, recorded in a WindowRegistry under the main-window label. configurePage wires the
 * view's signals. Navigation to anything but the app's own URIs is stopped and, after a user
 * gesture, handed to the system. Permission requests are settled at once by grantsPermission. Load
 * failures and web-process ends are logged. The registry entry is removed when the window is
 * destroyed.
 */
#include "host/main_window.h"

#include <string_view>

#include "core/base/log.h"
#include "host/app_identity.h"
#include "host/app_scheme.h"
#include "host/page_permission.h"

namespace marovi::host {

// Adding under a label that is already used replaces the earlier window.
void WindowRegistry::add(const std::string& label, GtkWindow* window) { windows_[label] = window; }

void WindowRegistry::remove(const std::string& label) { windows_.erase(label); }

// Returns null for an unknown label.
GtkWindow* WindowRegistry::find(const std::string& label) const {
  auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : found->second;
}

namespace {

bool isAppUri(std::string_view uri) {
  // Only prefixes are compared: the app's start URI, plus blob, data and about URIs, which the
  // page makes itself, stay inside the view.
  for (std::string_view prefix : {AppScheme::kStartUri, "blob:", "data:", "about:"}) {
    if (uri.starts_with(prefix)) return true;
  }
  return false;
}

// The page stays on the app's own pages; a link to anything else opens in the system's browser.
gboolean onDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer) {
  // Other decision types, such as responses, are left to WebKit's default handling.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // Returning FALSE lets WebKit apply its default decision.
  if (uri == nullptr || isAppUri(uri)) return FALSE;
  // An outside URI is always ignored in the view; only a user gesture opens it outside, so a
  // navigation without one opens nothing.
  webkit_policy_decision_ignore(decision);
  if (webkit_navigation_action_is_user_gesture(action)) {
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
    GError* error = nullptr;
    if (!gtk_show_uri_on_window(GTK_WINDOW(toplevel), uri, GDK_CURRENT_TIME, &error)) {
      logger().warn("Cannot open {}: {}", uri, error->message);
      g_error_free(error);
    }
  }
  return TRUE;
}

RequestedAccess requestedAccess(WebKitPermissionRequest* request) {
  // Only a request for the video device alone counts as camera-only. Audio, screen sharing and any
  // other kind of permission are Other.
  if (!WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) return RequestedAccess::Other;
  auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
  const bool cameraOnly = webkit_user_media_permission_is_for_video_device(media) &&
                          !webkit_user_media_permission_is_for_audio_device(media) &&
                          !webkit_user_media_permission_is_for_display_device(media);
  return cameraOnly ? RequestedAccess::CameraOnly : RequestedAccess::Other;
}

// Decided at once: the page gets no prompt, so what it may use is fixed by grantsPermission.
gboolean onPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  const char* pageUri = webkit_web_view_get_uri(view);
  // A view that has no URI yet is checked as the empty string.
  if (grantsPermission(pageUri ? pageUri : "", requestedAccess(request))) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

void onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer) {
  logger().error("Page {} failed to load: {}", uri, error->message);
}

void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer) {
  // Any reason other than a crash is reported as out of memory.
  logger().error("The page's web process ended unexpectedly ({})",
                 reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "out of memory");
}

void configurePage(WebKitWebView* view) {
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  // Developer tools are off, media streams are on so the camera can be requested, and console
  // messages stay off stdout.
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_media_stream(settings, TRUE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, FALSE);
  // WebKitGTK binds no zoom keys of its own, so the page's zoom stays at 100 %; file drops
  // reach the page's own drag-and-drop handlers.
  g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), nullptr);
  g_signal_connect(view, "permission-request", G_CALLBACK(onPermissionRequest), nullptr);
  g_signal_connect(view, "load-failed", G_CALLBACK(onLoadFailed), nullptr);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), nullptr);
}

}  // namespace

WebKitWebView* createMainWindow(GtkApplication* app, WebKitWebContext* context,
                                const std::string& startUri, WindowRegistry& registry) {
  GtkWindow* window = GTK_WINDOW(gtk_application_window_new(app));
  gtk_window_set_title(window, kProductName);
  gtk_window_set_default_size(window, kWindowWidth, kWindowHeight);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  // Zero-initialised, so only the minimum-size fields, selected by GDK_HINT_MIN_SIZE, carry
  // values.
  GdkGeometry limits{};
  limits.min_width = kMinWindowWidth;
  limits.min_height = kMinWindowHeight;
  gtk_window_set_geometry_hints(window, nullptr, &limits, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(window, TRUE);
  gtk_window_set_decorated(window, TRUE);
  gtk_window_set_skip_taskbar_hint(window, FALSE);
  gtk_window_set_keep_above(window, FALSE);
  gtk_window_set_keep_below(window, FALSE);

  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
  // configurePage runs before the load, so the policy and permission handlers already see the
  // first navigation.
  configurePage(view);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  webkit_web_view_load_uri(view, startUri.c_str());

  registry.add(kMainWindowLabel, window);
  // The registry is passed by address, so it must outlive the window, whose destroy handler uses
  // it.
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     static_cast<WindowRegistry*>(data)->remove(kMainWindowLabel);
                   }),
                   &registry);
  // Returns the view, not the window; the window stays reachable through the registry.
  return view;
}

}  // namespace marovi::host
