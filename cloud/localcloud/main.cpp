// marovi-localcloud: a stand-in for the pharmacy's hosted cloud project, for development, demos
// and tests. Never a production server.
//
//   marovi-localcloud --db CONNINFO --jwt-secret-file FILE [--host H] [--port N]
//                     [--max-rows N] [--token-lifetime SECONDS] [--refresh-reuse-seconds N]
//                     [--require-email-confirmation] [--bootstrap FILE] [--migrations DIR]
//   marovi-localcloud keys --jwt-secret-file FILE   prints the anon and service keys
//   marovi-localcloud supplier --db CONNINFO ACTION ...  acts as a supplier (see supplier_desk.h)
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "cloud/localcloud/server.h"
#include "cloud/localcloud/supplier_desk.h"
#include "core/base/error.h"
#include "core/base/log.h"

namespace {

using marovi::localcloud::ServerOptions;

constexpr const char* kUsage =
    "usage: marovi-localcloud --db CONNINFO --jwt-secret-file FILE [--host H] [--port N]\n"
    "         [--max-rows N] [--token-lifetime SECONDS] [--refresh-reuse-seconds N]\n"
    "         [--require-email-confirmation] [--bootstrap FILE] [--migrations DIR]\n"
    "         [--payment-delay SECONDS]\n"
    "       marovi-localcloud keys --jwt-secret-file FILE\n"
    "       marovi-localcloud supplier --db CONNINFO ACTION ...\n";

// Only the first line is kept, so a trailing newline is not part of the secret; an empty first
// line gives an empty secret, which parseOptions rejects.
std::string readSecret(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw marovi::Error("cannot read the JWT secret file " + path);
  std::string secret;
  std::getline(in, secret);
  return secret;
}

// Accepts only text that std::stol consumes completely and that is not negative; "12x", "-1" and
// out-of-range text all end in the same error naming the option.
long number(const std::string& option, const std::string& text) {
  try {
    size_t used = 0;
    long value = std::stol(text, &used);
    if (used == text.size() && value >= 0) return value;
  } catch (...) {
  }
  throw marovi::Error(option + " needs a whole number, not \"" + text + "\"");
}

ServerOptions parseOptions(const std::vector<std::string>& args) {
  ServerOptions options;
  // Build-time defaults that --bootstrap and --migrations override.
  options.bootstrapFile = MAROVI_LOCALCLOUD_BOOTSTRAP;
  options.migrationsDir = MAROVI_CLOUD_MIGRATIONS;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    // The one flag without a value, so it is handled before a value is taken.
    if (option == "--require-email-confirmation") {
      options.requireEmailConfirmation = true;
      continue;
    }
    // Every other word takes the next argument as its value, so a last option with nothing after
    // it fails here, known or not.
    if (i + 1 >= args.size()) throw marovi::Error("unknown option or missing value: " + option);
    const std::string& value = args[++i];
    if (option == "--db") {
      options.conninfo = value;
    } else if (option == "--jwt-secret-file") {
      options.jwtSecret = readSecret(value);
    } else if (option == "--host") {
      options.host = value;
    } else if (option == "--port") {
      options.port = static_cast<int>(number(option, value));
    } else if (option == "--max-rows") {
      options.maxRows = number(option, value);
    } else if (option == "--token-lifetime") {
      options.accessTokenSeconds = number(option, value);
    } else if (option == "--refresh-reuse-seconds") {
      options.refreshReuseSeconds = number(option, value);
    } else if (option == "--payment-delay") {
      options.paymentDelaySeconds = number(option, value);
    } else if (option == "--bootstrap") {
      options.bootstrapFile = value;
    } else if (option == "--migrations") {
      options.migrationsDir = value;
    } else {
      throw marovi::Error("unknown option: " + option);
    }
  }
  // Checked after the loop, so options may come in any order; a repeated option keeps its last
  // value.
  if (options.conninfo.empty() || options.jwtSecret.empty()) {
    throw marovi::Error("--db and --jwt-secret-file are required");
  }
  return options;
}

int serve(const ServerOptions& options) {
  // Block the stop signals before any thread starts, then wait for one of them here.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Threads created after this inherit the mask, so these signals are left for sigwait below
  // instead of ending the process.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  marovi::localcloud::LocalCloudServer server(
      options, [](const std::string& line) { marovi::logger().info("{}", line); });
  server.start();
  int received = 0;
  // Blocks until SIGINT or SIGTERM; received holds its number for the log line.
  sigwait(&stopSignals, &received);
  marovi::logger().info("stopping on signal {}", received);
  server.stop();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  marovi::configureLogging();
  // argv[0], the program name, is skipped.
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    // Needs exactly "keys --jwt-secret-file FILE"; prints keys minted for the anon and
    // service_role roles as NAME=value lines.
    if (!args.empty() && args[0] == "keys") {
      if (args.size() != 3 || args[1] != "--jwt-secret-file") throw marovi::Error(kUsage);
      std::string secret = readSecret(args[2]);
      std::cout << "MAROVI_CLOUD_ANON_KEY=" << marovi::localcloud::mintApiKey("anon", secret)
                << "\nMAROVI_CLOUD_SERVICE_KEY="
                << marovi::localcloud::mintApiKey("service_role", secret) << "\n";
      return 0;
    }
    // Uses one direct connection, not a pool, and hands every argument after the connection string
    // to runSupplierCommand.
    if (!args.empty() && args[0] == "supplier") {
      if (args.size() < 3 || args[1] != "--db") throw marovi::Error(kUsage);
      marovi::localcloud::PgConnection connection(args[2]);
      for (const auto& line : marovi::localcloud::runSupplierCommand(
               connection, std::vector<std::string>(args.begin() + 3, args.end()))) {
        std::cout << line << "\n";
      }
      return 0;
    }
    // Help is recognised only as the first argument.
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
      std::cout << kUsage;
      return 0;
    }
    return serve(parseOptions(args));
  } catch (const std::exception& error) {
    marovi::logger().error("marovi-localcloud: {}", error.what());
    return 1;
  }
}
