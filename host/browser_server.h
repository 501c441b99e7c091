// BrowserServer — browser mode: an HTTP server on loopback serving the user interface's files
// (with the same fallbacks and security policy as the window) and the `/rpc` endpoint, behind
// the checks of BrowserAccess. A GET of a page carrying the right `token` query sets the token
// cookie; `/rpc` without the token, and any request with a foreign Host or Origin, gets 403.
// Long polls each hold a server thread, so the pool is large enough that they cannot starve
// other calls.
//
// Thread safety: bind() once, then run() on one thread; stop() from any thread ends run().
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/api/api.h"
#include "host/browser_access.h"
#include "host/command_line.h"
#include "host/file_table.h"

namespace httplib {
class Server;
}

namespace marovi::host {

class BrowserServer {
 public:
  static constexpr int kThreads = 32;
  // Bodies above this size are answered 413 unread.
  static constexpr std::size_t kMaxBodyBytes = 32 * 1024 * 1024;

  BrowserServer(const Api& api, const FileTable& files, std::string contentSecurityPolicy);
  ~BrowserServer();

  // Binds the address (port 0 picks a free port) and sets the token the calls must carry.
  // Returns the bound port. Throws marovi::Error when the address cannot be bound.
  int bind(const ListenAddress& address, std::string token);

  // The URL to open in a browser, with the token; valid after bind().
  std::string openUrl() const;

  // Serves until stop(). Throws marovi::Error when serving fails.
  void run();
  void stop();

 private:
  void route();

  const Api& api_;
  const FileTable& files_;
  const std::string contentSecurityPolicy_;
  std::optional<BrowserAccess> access_;
  std::unique_ptr<httplib::Server> server_;
};

}  // namespace marovi::host
