// The save dialog answering a page's download, in real GTK and WebKit on a private Xvfb display
// that the test starts: the dialog proposes the page's file name, and accepted as proposed the
// file lands in the user's download folder with the page's contents. A screenshot of the open
// dialog is kept beside the test executable (download-dialog.png).
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/testing/temp_dir.h"
#include "host/download_dialog.h"

namespace marovi::host {
namespace {

constexpr const char* kFileName = "marovi-export-2025-03-01.json";
constexpr const char* kContents = "{\n  \"products\": []\n}";

// The page makes a text download as the app's downloadTextFile does: a blob link, clicked.
std::string downloadingPage() {
  return std::string(R"(<!doctype html><body><script>
    const url = URL.createObjectURL(new Blob([)") +
         "'{\\n  \"products\": []\\n}'" + R"(], {type: 'application/json'}));
    const link = document.createElement('a');
    link.href = url;
    link.download = ')" +
         kFileName + R"(';
    document.body.append(link);
    link.click();
  </script></body>)";
}

// Xvfb on a display number it picks itself, written to its standard output.
class PrivateDisplay {
 public:
  PrivateDisplay() {
    const char* argv[] = {"/usr/bin/Xvfb", "-displayfd", "1",   "-screen", "0",
                          "1280x800x24",   "-nolisten",  "tcp", nullptr};
    gint out = -1;
    if (!g_spawn_async_with_pipes(nullptr, const_cast<char**>(argv), nullptr,
                                  G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid_, nullptr, &out,
                                  nullptr, nullptr)) {
      return;
    }
    char buffer[16] = {};
    ssize_t got = read(out, buffer, sizeof buffer - 1);  // blocks until Xvfb is ready
    close(out);
    if (got > 0) display_ = ":" + std::string(buffer, strcspn(buffer, "\n"));
  }
  ~PrivateDisplay() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    g_spawn_close_pid(pid_);
  }
  const std::string& name() const { return display_; }

 private:
  GPid pid_ = 0;
  std::string display_;
};

GtkFileChooser* openChooser() {
  GList* windows = gtk_window_list_toplevels();
  GtkFileChooser* found = nullptr;
  for (GList* item = windows; item != nullptr; item = item->next) {
    if (GTK_IS_FILE_CHOOSER(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data))) {
      found = GTK_FILE_CHOOSER(item->data);
    }
  }
  g_list_free(windows);
  return found;
}

// Runs the main loop until `done` holds or the time is up.
template <typename Done>
bool spinUntil(Done done, std::chrono::seconds limit = std::chrono::seconds(30)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(10000);
  }
  return true;
}

TEST(DownloadDialogWindow, ProposesThePageNameAndSavesWhereTheAnswerSays) {
  testing::TempDir home;
  const std::filesystem::path downloads = home.path() / "Downloads";
  std::filesystem::create_directories(downloads);
  std::ofstream(home.path() / "user-dirs.dirs")
      << "XDG_DOWNLOAD_DIR=\"" << downloads.string() << "\"\n";
  setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
  setenv("GTK_USE_PORTAL", "0", 1);

  PrivateDisplay display;
  if (display.name().empty()) GTEST_SKIP() << "cannot start /usr/bin/Xvfb";
  setenv("DISPLAY", display.name().c_str(), 1);
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));

  WebKitWebContext* context = webkit_web_context_new();
  saveDownloadsWithDialog(context);
  bool finished = false;
  g_signal_connect(context, "download-started",
                   G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer flag) {
                     g_signal_connect_swapped(
                         download, "finished",
                         G_CALLBACK(+[](gpointer f) { *static_cast<bool*>(f) = true; }), flag);
                   }),
                   &finished);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1024, 600);
  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show_all(window);
  webkit_web_view_load_html(view, downloadingPage().c_str(), "https://page.test/");

  ASSERT_TRUE(spinUntil([] { return openChooser() != nullptr; })) << "no save dialog opened";
  GtkFileChooser* chooser = openChooser();
  gchar* proposed = gtk_file_chooser_get_current_name(chooser);
  EXPECT_STREQ(proposed, kFileName);
  g_free(proposed);

  spinUntil([] { return false; }, std::chrono::seconds(1));  // let the dialog draw
  GdkWindow* root = gdk_get_default_root_window();
  if (GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root),
                                                   gdk_window_get_height(root))) {
    gdk_pixbuf_save(shot, "download-dialog.png", "png", nullptr, nullptr);
    g_object_unref(shot);
  }

  gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(spinUntil([&] { return finished; })) << "the download did not finish";
  std::ifstream saved(downloads / kFileName);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), kContents);

  gtk_widget_destroy(window);
  g_object_unref(context);
}

}  // namespace
}  // namespace marovi::host
