/*
 * Checks the command-line parser: the mode each flag selects, the accepted forms of a listen
 * address, and the exact error message each refused input throws. Each table row is checked on its
 * own, and the input is streamed into the failure message so that a failing row names itself.
 */
#include "host/command_line.h"

#include <gtest/gtest.h>

#include "core/base/error.h"

namespace marovi::host {
namespace {

TEST(CommandLine, ReadsModesAndTheServeAddress) {
  EXPECT_EQ(parseCommandLine({}).mode, Mode::kAuto);
  EXPECT_EQ(parseCommandLine({"--version"}).mode, Mode::kVersion);
  EXPECT_EQ(parseCommandLine({"--help"}).mode, Mode::kHelp);

  // A bare --serve keeps the ListenAddress defaults: the loopback host and port 0.
  const CommandLine bare = parseCommandLine({"--serve"});
  EXPECT_EQ(bare.mode, Mode::kServe);
  EXPECT_EQ(bare.listen.host, "127.0.0.1");
  EXPECT_EQ(bare.listen.port, 0);

  const CommandLine withPort = parseCommandLine({"--serve", "127.0.0.1:8123"});
  EXPECT_EQ(withPort.listen.port, 8123);

  const CommandLine selfTest = parseCommandLine({"--self-test", "http://127.0.0.1:9/probe"});
  // --self-test selects window mode instead of leaving it on kAuto, and keeps the URL for the
  // smoke test.
  EXPECT_EQ(selfTest.mode, Mode::kWindow);
  EXPECT_EQ(selfTest.selfTestProbeUrl, "http://127.0.0.1:9/probe");
}

TEST(CommandLine, ListenAddressForms) {
  const struct {
    const char* text;
    int port;
  } cases[] = {{"127.0.0.1:5173", 5173},
               {"localhost:80", 80},
               {":4000", 4000},
               {"127.0.0.1", 0},
               {"127.0.0.1:0", 0}};
  for (const auto& c : cases) {
    const ListenAddress address = parseListenAddress(c.text);
    EXPECT_EQ(address.host, "127.0.0.1") << c.text;
    EXPECT_EQ(address.port, c.port) << c.text;
  }
}

// An empty port after a colon is refused, while a missing colon means port 0; 70000 is refused as
// above the port range.
TEST(CommandLine, RefusesNonLoopbackAddressesAndBadInput) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--serve", "0.0.0.0:8080"},
       "Browser mode listens on loopback only (127.0.0.1), not on 0.0.0.0"},
      {{"--serve", "192.168.1.5:80"},
       "Browser mode listens on loopback only (127.0.0.1), not on 192.168.1.5"},
      {{"--serve", "127.0.0.1:http"}, "Invalid port: http"},
      {{"--serve", "127.0.0.1:70000"}, "Invalid port: 70000"},
      {{"--serve", "127.0.0.1:"}, "Invalid port: "},
      {{"--serve", "127.0.0.1:-1"}, "Invalid port: -1"},
      {{"--self-test"}, "--self-test needs a probe URL"},
      {{"--window"}, "Unknown argument: --window (see --help)"},
  };
  for (const auto& c : cases) {
    try {
      parseCommandLine(c.args);
      // Reached only if the parser returned without throwing; c.args.back() names the argument
      // that should have been refused.
      ADD_FAILURE() << "accepted " << c.args.back();
    } catch (const Error& e) {
      // Messages are compared in full, so changing any error text in the parser means changing
      // this table too.
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace marovi::host
