/*
 * Runs the GTK application that hosts the page: WindowApp owns the GtkApplication, the app scheme
 * serving files and /rpc, and the window registry. GTK emits startup, where the web context and
 * the main window are built and registered, then activate, where the window is looked up and
 * shown. Closing the window shuts the core down, and SIGINT or SIGTERM closes it. In self-test
 * mode a load handler runs the report script once and closes the window when it answers.
 */
#include "host/window_mode.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdlib>

#include "core/base/error.h"
#include "core/base/log.h"
#include "host/app_identity.h"
#include "host/app_scheme.h"
#include "host/content_security_policy.h"
#include "host/download_dialog.h"
#include "host/main_window.h"
#include "host/self_test.h"
#include "host/worker_pool.h"

namespace marovi::host {
namespace {

class WindowApp {
 public:
  // Only wires signals; nothing is built until run(). G_APPLICATION_NON_UNIQUE lets a second
  // instance run on its own instead of handing off to a running one.
  WindowApp(Core& core, const FileTable& files, std::string selfTestProbeUrl)
      : core_(core),
        scheme_(core.api(), files, contentSecurityPolicy(builtInCspHosts()), workers_),
        selfTestProbeUrl_(std::move(selfTestProbeUrl)),
        app_(gtk_application_new(kApplicationId, G_APPLICATION_NON_UNIQUE)) {
    g_signal_connect(app_, "startup", G_CALLBACK(&WindowApp::onStartup), this);
    g_signal_connect(app_, "activate", G_CALLBACK(&WindowApp::onActivate), this);
  }

  ~WindowApp() {
    // The context exists only once startup has run.
    if (context_) g_object_unref(context_);
    g_object_unref(app_);
  }

  int run() {
    // g_unix_signal_add delivers the signal as a main-loop callback, so the handler may call GTK.
    const guint interrupt = g_unix_signal_add(SIGINT, &WindowApp::onStopSignal, this);
    const guint terminate = g_unix_signal_add(SIGTERM, &WindowApp::onStopSignal, this);
    // Our own options are already read; GApplication must not see them.
    const int status = g_application_run(G_APPLICATION(app_), 0, nullptr);
    // Removed before returning so neither source can fire with a dangling `this`.
    g_source_remove(interrupt);
    g_source_remove(terminate);
    // A clean loop exit still fails when activate or the self-test set failed_.
    if (status != 0)
      throw Error("The window application ended with status " + std::to_string(status));
    return failed_ ? EXIT_FAILURE : EXIT_SUCCESS;
  }

 private:
  // Builds the page's context and the window "main" once GTK is up.
  static void onStartup(GApplication* app, gpointer data) {
    auto* self = static_cast<WindowApp*>(data);
    const std::string webData = (self->core_.dataDir() / "webview").string();
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", webData.c_str(), "base-cache-directory",
        (webData + "/cache").c_str(), nullptr);
    self->context_ = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    // Registered before createMainWindow, whose view starts loading the start URI from this
    // context.
    self->scheme_.registerOn(self->context_);
    saveDownloadsWithDialog(self->context_);

    // An empty probe URL means a normal run.
    const bool selfTest = !self->selfTestProbeUrl_.empty();
    WebKitWebView* view =
        createMainWindow(GTK_APPLICATION(app), self->context_,
                         selfTest ? kSelfTestStartUri : AppScheme::kStartUri, self->registry_);
    // The toplevel of the view is the main window; its destruction shuts the core down.
    g_signal_connect(gtk_widget_get_toplevel(GTK_WIDGET(view)), "destroy",
                     G_CALLBACK(&WindowApp::onWindowDestroyed), self);
    if (selfTest)
      g_signal_connect(view, "load-changed", G_CALLBACK(&WindowApp::onLoadChanged), self);
  }

  // The setup step, run once the application is ready.
  static void onActivate(GApplication* app, gpointer data) {
    auto* self = static_cast<WindowApp*>(data);
    logger().info("Setup started");
    GtkWindow* window = self->registry_.find(kMainWindowLabel);
    if (window == nullptr) {
      logger().critical("main window not found");
      self->failed_ = true;
      g_application_quit(app);
      return;
    }
    logger().info("Main window ready");
    gtk_widget_show_all(GTK_WIDGET(window));
    gtk_window_present(window);
  }

  static void onWindowDestroyed(GtkWidget*, gpointer data) {
    logger().info("Main window closed");
    // Wakes the long polls so the workers can finish.
    static_cast<WindowApp*>(data)->core_.shutdown();
  }

  static gboolean onStopSignal(gpointer data) {
    auto* self = static_cast<WindowApp*>(data);
    logger().info("Stop requested");
    // Closing rather than quitting runs the destroy path and its core shutdown; quitting directly
    // covers a window already gone. The source stays installed for a repeated signal.
    if (GtkWindow* window = self->registry_.find(kMainWindowLabel)) {
      gtk_window_close(window);
    } else {
      g_application_quit(G_APPLICATION(self->app_));
    }
    return G_SOURCE_CONTINUE;
  }

  static void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    // load-changed fires for several stages of a load; only the finished one matters.
    if (event != WEBKIT_LOAD_FINISHED) return;
    auto* self = static_cast<WindowApp*>(data);
    // Disconnected at once so later navigations inside the page do not run the script again.
    g_signal_handlers_disconnect_by_func(
        view, reinterpret_cast<gpointer>(&WindowApp::onLoadChanged), data);
    // The "probe" entry becomes the script's `probe` argument.
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert(&arguments, "probe", "s", self->selfTestProbeUrl_.c_str());
    const std::string script = selfTestScript();
    webkit_web_view_call_async_javascript_function(
        view, script.c_str(), static_cast<gssize>(script.size()), g_variant_dict_end(&arguments),
        nullptr, nullptr, nullptr, &WindowApp::onSelfTestDone, data);
  }

  static void onSelfTestDone(GObject* view, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<WindowApp*>(data);
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view),
                                                                            result, &error);
    // A null value means the script threw or the call failed; error is then set.
    if (value == nullptr) {
      logger().error("Self-test failed: {}", error->message);
      g_error_free(error);
      self->failed_ = true;
    } else {
      // The script returns JSON text, so this logs the report as one line after the prefix.
      gchar* text = jsc_value_to_string(value);
      logger().info("{}{}", kSelfTestLogPrefix, text);
      g_free(text);
      g_object_unref(value);
    }
    // Closed on success or failure alike, ending the run through the destroy path.
    if (GtkWindow* window = self->registry_.find(kMainWindowLabel)) gtk_window_close(window);
  }

  Core& core_;
  WorkerPool workers_;  // declared before the scheme that posts to it, destroyed after it
  AppScheme scheme_;
  const std::string selfTestProbeUrl_;
  WindowRegistry registry_;
  GtkApplication* app_;
  WebKitWebContext* context_ = nullptr;
  bool failed_ = false;
};

}  // namespace

bool hasDisplay() {
  // An empty variable counts as unset.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

int runWindowMode(Core& core, const FileTable& files, const std::string& selfTestProbeUrl) {
  // gtk_init_check returns false instead of aborting when no display opens.
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = std::getenv("DISPLAY");
    throw Error(std::string("Cannot open the display ") + (display ? display : "(wayland)"));
  }
  // Its destructor releases the context and application whether run returns or throws.
  WindowApp app(core, files, selfTestProbeUrl);
  return app.run();
}

}  // namespace marovi::host
