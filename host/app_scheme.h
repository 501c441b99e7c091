// AppScheme — the window's page comes from the app's own URI scheme, "marovi://app/...".
// A GET serves the embedded file for the path (with FileTable's fallbacks) and the content
// security policy header. A POST to /rpc runs the Api on a worker thread (calls may block for
// long: the event long poll) and finishes the request later on the main thread. An /rpc call
// whose Origin is another page's is refused with 403.
//
// Thread safety: construct, registerOn() and every WebKit callback run on the GTK main thread.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "core/api/api.h"
#include "host/file_table.h"
#include "host/worker_pool.h"

namespace marovi::host {

class AppScheme {
 public:
  static constexpr const char* kScheme = "marovi";
  static constexpr const char* kOrigin = "marovi://app";
  static constexpr const char* kStartUri = "marovi://app/";

  AppScheme(const Api& api, const FileTable& files, std::string contentSecurityPolicy,
            WorkerPool& workers);

  // Registers the scheme on the context and marks it secure and CORS-enabled, so the page
  // has a secure origin and its fetch('/rpc') reaches the handler. The AppScheme must outlive
  // the context.
  void registerOn(WebKitWebContext* context);

 private:
  static void onRequest(WebKitURISchemeRequest* request, gpointer self);
  void serveFile(WebKitURISchemeRequest* request);
  void answerRpc(WebKitURISchemeRequest* request);

  const Api& api_;
  const FileTable& files_;
  const std::string contentSecurityPolicy_;
  WorkerPool& workers_;
};

}  // namespace marovi::host
