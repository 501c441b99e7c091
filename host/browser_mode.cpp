#include "host/browser_mode.h"

#include <semaphore.h>

#include <csignal>
#include <cstdlib>
#include <thread>

#include "core/base/log.h"
#include "host/browser_server.h"
#include "host/content_security_policy.h"

namespace marovi::host {
namespace {

sem_t stopRequested;

void requestStop(int = 0) { sem_post(&stopRequested); }  // async-signal-safe

void stopOnSignals() {
  sem_init(&stopRequested, 0, 0);
  struct sigaction action {};
  action.sa_handler = &requestStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

void waitForStop() {
  while (sem_wait(&stopRequested) != 0) {
    // interrupted by a signal before the post: keep waiting
  }
}

}  // namespace

int runBrowserMode(Core& core, const FileTable& files, const ListenAddress& address,
                   std::ostream& out) {
  BrowserServer server(core.api(), files, contentSecurityPolicy(builtInCspHosts()));
  const int port = server.bind(address, newAccessToken());
  logger().info("Browser mode: serving on http://127.0.0.1:{}", port);
  // The token is a secret of this run: it goes to the console for the user, never to the log.
  out << "Open " << server.openUrl() << " in a browser on this computer" << std::endl;

  stopOnSignals();
  std::exception_ptr failure;
  std::thread serving([&] {
    try {
      server.run();
    } catch (...) {
      failure = std::current_exception();
      requestStop();
    }
  });
  waitForStop();
  logger().info("Stop requested");
  core.shutdown();  // wakes the long polls so the server threads can finish
  server.stop();
  serving.join();
  if (failure) std::rethrow_exception(failure);
  return EXIT_SUCCESS;
}

}  // namespace marovi::host
