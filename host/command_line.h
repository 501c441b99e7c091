// The command line of marovi-pos:
//   marovi-pos                         the window (browser mode when there is no display)
//   marovi-pos --serve [HOST:PORT]     browser mode on a loopback address (127.0.0.1:0 default;
//                                      port 0 picks a free port)
//   marovi-pos --version | --help
// plus the hidden `--self-test PROBE_URL`, used by the window smoke test (see self_test.h).
// Pure functions; safe from any thread.
#pragma once

#include <string>
#include <vector>

namespace marovi::host {

enum class Mode { kAuto, kWindow, kServe, kVersion, kHelp };

struct ListenAddress {
  std::string host = "127.0.0.1";
  int port = 0;
};

struct CommandLine {
  Mode mode = Mode::kAuto;
  ListenAddress listen;
  std::string selfTestProbeUrl;  // non-empty: window mode runs the self-test and exits
};

// Reads the arguments after the program name. Throws marovi::Error with a message naming the
// offending argument (unknown option, malformed or non-loopback address, bad port).
CommandLine parseCommandLine(const std::vector<std::string>& args);

// Reads "HOST:PORT", "HOST" or ":PORT"; HOST must be 127.0.0.1 or localhost, since browser mode
// must never be reachable from another machine. Throws marovi::Error.
ListenAddress parseListenAddress(const std::string& text);

// The --help text.
std::string usageText();

}  // namespace marovi::host
