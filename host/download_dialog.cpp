/*
 * Hooks WebKit downloads so that each one waits on a native save dialog. download-started connects
 * the per-download handlers, decide-destination opens the dialog and returns at once, and the
 * dialog's response later either sets the destination or cancels the download. The download and
 * the dialog are each held by one reference across the wait, and both are released in the response
 * handler. Finished and failed downloads are only logged.
 */
#include "host/download_dialog.h"

#include <gtk/gtk.h>

#include "core/base/log.h"

namespace marovi::host {
namespace {

constexpr const char* kFallbackName = "download";

// Returns null when the download has no view or the view is not inside a window, which leaves the
// dialog without a parent.
GtkWindow* windowOf(WebKitDownload* download) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (view == nullptr) return nullptr;
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  return GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
}

// Any response other than accept, including closing the dialog, cancels the download.
void onDialogResponse(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* download = static_cast<WebKitDownload*>(data);
  gchar* uri = response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_uri(GTK_FILE_CHOOSER(dialog))
                                               : nullptr;
  if (uri != nullptr) {
    // The dialog has already asked before replacing a file.
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, uri);
    g_free(uri);
  } else {
    logger().info("Download not saved: the save dialog was cancelled");
    webkit_download_cancel(download);
  }
  // Releases the reference taken when the handler was connected, and the dialog created in
  // onDecideDestination.
  g_object_unref(download);
  g_object_unref(dialog);
}

// Answered later, from the dialog's response: the download waits until then.
gboolean onDecideDestination(WebKitDownload* download, gchar* suggested, gpointer) {
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      nullptr, windowOf(download), GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  // When no download directory is configured, the chooser keeps its own default folder.
  if (const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) {
    gtk_file_chooser_set_current_folder(chooser, folder);
  }
  gtk_file_chooser_set_current_name(chooser,
                                    proposedDownloadName(suggested ? suggested : "").c_str());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  // The extra reference keeps the download alive until the dialog answers; onDialogResponse drops
  // it.
  g_signal_connect(dialog, "response", G_CALLBACK(onDialogResponse), g_object_ref(download));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  // Returning TRUE tells WebKit the destination is being decided here, so the download waits for
  // the dialog.
  return TRUE;
}

void onDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(onDecideDestination), nullptr);
  // Captureless lambdas are turned into plain function pointers with +, as G_CALLBACK needs.
  g_signal_connect(download, "finished", G_CALLBACK(+[](WebKitDownload* d, gpointer) {
                     if (const char* file = webkit_download_get_destination(d)) {
                       logger().info("Saved download to {}", file);
                     }
                   }),
                   nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(+[](WebKitDownload*, GError* error, gpointer) {
                     logger().error("Download failed: {}", error->message);
                   }),
                   nullptr);
}

}  // namespace

void saveDownloadsWithDialog(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(onDownloadStarted), nullptr);
}

std::string proposedDownloadName(const std::string& suggested) {
  // find_last_of gives npos when there is no slash, and npos + 1 wraps to 0, so the whole name is
  // kept. For "folder/" the result is empty, which gets the fallback.
  std::string name = suggested.substr(suggested.find_last_of('/') + 1);
  return name.empty() ? kFallbackName : name;
}

}  // namespace marovi::host
