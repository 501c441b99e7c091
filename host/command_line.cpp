/*
 * Turns the program's arguments into a CommandLine and builds the help text. Flags set the mode,
 * --serve optionally takes a loopback listen address, and --self-test needs a probe URL. A bad
 * argument throws marovi::Error.
 */
#include "host/command_line.h"

#include <charconv>

#include "core/base/error.h"
#include "host/app_identity.h"

namespace marovi::host {

ListenAddress parseListenAddress(const std::string& text) {
  ListenAddress address;
  const auto colon = text.rfind(':');
  const std::string host = text.substr(0, colon);
  if (!host.empty()) {
    if (host != "127.0.0.1" && host != "localhost") {
      throw Error("Browser mode listens on loopback only (127.0.0.1), not on " + host);
    }
    address.host = "127.0.0.1";
  }
  if (colon != std::string::npos) {
    const std::string port = text.substr(colon + 1);
    const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), address.port);
    // "80x" fails because from_chars stops before the end, and "70000" fails the range check.
    if (port.empty() || ec != std::errc() || end != port.data() + port.size() || address.port < 0 ||
        address.port > 65535) {
      throw Error("Invalid port: " + port);
    }
  }
  return address;
}

CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A next argument counts as a value only when it exists and does not start with "--".
    const bool hasValue = i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0;
    // Mode flags overwrite each other, so the last one wins: "--serve --version" ends in version
    // mode, with --serve taking no value.
    if (arg == "--version" || arg == "-V") {
      line.mode = Mode::kVersion;
    } else if (arg == "--help" || arg == "-h") {
      line.mode = Mode::kHelp;
    } else if (arg == "--serve") {
      line.mode = Mode::kServe;
      if (hasValue) line.listen = parseListenAddress(args[++i]);
    } else if (arg == "--self-test") {
      if (!hasValue) throw Error("--self-test needs a probe URL");
      line.mode = Mode::kWindow;
      line.selfTestProbeUrl = args[++i];
    } else {
      throw Error("Unknown argument: " + arg + " (see --help)");
    }
  }
  return line;
}

std::string usageText() {
  return std::string(kDescription) +
         "\n\n"
         "Usage:\n"
         "  marovi-pos                     open the window (browser mode when there is no "
         "display)\n"
         "  marovi-pos --serve [ADDRESS]   serve the app to a browser on this computer;\n"
         "                                 ADDRESS is 127.0.0.1:PORT (default 127.0.0.1:0, "
         "any free port)\n"
         "  marovi-pos --version           print the version\n"
         "  marovi-pos --help              print this help\n"
         "\n"
         "Environment:\n"
         "  SPDLOG_LEVEL       log level (trace, debug, info, warn, error, off); info when unset\n"
         "  MAROVI_DATA_DIR    data folder (default $XDG_DATA_HOME/marovi-pos or "
         "~/.local/share/marovi-pos)\n";
}

}  // namespace marovi::host
