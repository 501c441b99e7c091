// marovi-pos — the desktop host: starts logging and the core, then shows the app in its window,
// or serves it to a browser on this computer (browser mode; also when there is no display).
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "core/api/core.h"
#include "core/base/data_dir.h"
#include "core/base/log.h"
#include "host/app_identity.h"
#include "host/browser_mode.h"
#include "host/command_line.h"
#include "host/file_table.h"
#include "host/window_mode.h"

namespace {

using namespace marovi;
using namespace marovi::host;

int run(const CommandLine& line) {
  logger().info("Starting {} v{}", kLogName, kVersion);
  Core core(defaultDataDir());
  const FileTable files(uiFiles());
  const bool window = line.mode == Mode::kWindow || (line.mode == Mode::kAuto && hasDisplay());
  if (line.mode == Mode::kAuto && !window) {
    logger().info("No display found (DISPLAY and WAYLAND_DISPLAY are unset): using browser mode");
  }
  const int status = window ? runWindowMode(core, files, line.selfTestProbeUrl)
                            : runBrowserMode(core, files, line.listen, std::cout);
  core.shutdown();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine line;
  try {
    line = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    std::cerr << "marovi-pos: " << e.what() << "\n";
    return 2;
  }
  if (line.mode == Mode::kVersion) {
    std::cout << kProductName << " " << kVersion << "\n";
    return EXIT_SUCCESS;
  }
  if (line.mode == Mode::kHelp) {
    std::cout << usageText();
    return EXIT_SUCCESS;
  }

  configureLogging();
  try {
    return run(line);
  } catch (const std::exception& e) {
    logger().error("{}", e.what());
    return EXIT_FAILURE;
  }
}
