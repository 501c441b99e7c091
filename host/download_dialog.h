// Downloads of the window's page (an export file, a report): each one asks where to save it with
// the desktop's save dialog, proposing the page's file name in the user's download folder. The
// download waits for the answer; cancelling the dialog cancels the download. An existing file is
// replaced only after the dialog's own overwrite question.
//
// Thread safety: everything here runs on the GTK main thread (WebKit's signals arrive there).
#pragma once

#include <string>

#include <webkit2/webkit2.h>

namespace marovi::host {

// Answers every download of the context's pages with the save dialog.
void saveDownloadsWithDialog(WebKitWebContext* context);

// The name the dialog proposes for a suggested one: its last path component, never empty.
std::string proposedDownloadName(const std::string& suggested);

}  // namespace marovi::host
