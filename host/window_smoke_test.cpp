// Smoke test of the real executable in window mode on a private Xvfb display: it starts, logs
// its start lines, serves the page for a deep route from the app scheme, answers /rpc, and the
// page's security policy refuses an origin it does not list.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/testing/temp_dir.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// A child process with its output going to a file.
class Process {
 public:
  Process(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
          const std::filesystem::path& output, int extraFdAs3 = -1) {
    std::map<std::string, std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string text = *entry;
      const auto equals = text.find('=');
      if (equals != std::string::npos) merged[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : env) {
      if (value.empty()) {
        merged.erase(name);
      } else {
        merged[name] = value;
      }
    }
    std::vector<std::string> envText;
    for (const auto& [name, value] : merged) envText.push_back(name + "=" + value);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    if (extraFdAs3 >= 0) posix_spawn_file_actions_adddup2(&actions, extraFdAs3, 3);
    const int spawned = posix_spawn(&pid_, args[0].c_str(), &actions, nullptr,
                                    pointers(args).data(), pointers(envText).data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) pid_ = -1;
  }

  // Asks politely first, so Xvfb removes its lock file and socket.
  ~Process() {
    if (!running()) return;
    kill(pid_, SIGTERM);
    if (!waitFor(10s)) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  bool started() const { return pid_ > 0; }
  bool running() const { return pid_ > 0 && !status_; }
  void signal(int number) const { kill(pid_, number); }

  // The exit status, once the process has ended within the time; a signal counts as 128 + n.
  std::optional<int> waitFor(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (running() && std::chrono::steady_clock::now() < deadline) {
      int raw = 0;
      if (waitpid(pid_, &raw, WNOHANG) == pid_) {
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      } else {
        std::this_thread::sleep_for(50ms);
      }
    }
    return status_;
  }

 private:
  static std::vector<char*> pointers(const std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (const auto& text : texts) result.push_back(const_cast<char*>(text.c_str()));
    result.push_back(nullptr);
    return result;
  }

  pid_t pid_ = -1;
  std::optional<int> status_;
};

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class WindowSmokeTest : public ::testing::Test {
 protected:
  // One Xvfb for the suite, on a display number it picks itself (-displayfd).
  static void SetUpTestSuite() {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    xvfbLog_ = new marovi::testing::TempDir();
    xvfb_ = new Process(
        {"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"},
        {}, xvfbLog_->path() / "xvfb.log", pipeFds[1]);
    close(pipeFds[1]);
    ASSERT_TRUE(xvfb_->started()) << "cannot start /usr/bin/Xvfb";
    std::string number;
    char c;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipeFds[0]);
    ASSERT_FALSE(number.empty()) << readFile(xvfbLog_->path() / "xvfb.log");
    display_ = ":" + number;
  }

  static void TearDownTestSuite() {
    delete xvfb_;
    delete xvfbLog_;
  }

  void SetUp() override {
    if (display_.empty()) GTEST_SKIP() << "Xvfb did not start";
  }

  // Runs marovi-pos on the test display and returns its output once it has ended.
  std::string runToEnd(const std::vector<std::string>& args, const std::string& logLevel,
                       int* status) {
    std::vector<std::string> command = {MAROVI_POS_EXECUTABLE};
    command.insert(command.end(), args.begin(), args.end());
    Process app(command, environment(logLevel), output());
    EXPECT_TRUE(app.started());
    const auto ended = app.waitFor(120s);
    EXPECT_TRUE(ended.has_value()) << "marovi-pos did not end:\n" << readFile(output());
    *status = ended.value_or(-1);
    return readFile(output());
  }

  std::map<std::string, std::string> environment(const std::string& logLevel) const {
    return {{"DISPLAY", display_},
            {"WAYLAND_DISPLAY", ""},
            {"MAROVI_DATA_DIR", (dataDir_.path() / "data").string()},
            {"SPDLOG_LEVEL", logLevel},
            {"NO_AT_BRIDGE", "1"}};
  }

  std::filesystem::path output() const { return dataDir_.path() / "output.log"; }

  static inline Process* xvfb_ = nullptr;
  static inline marovi::testing::TempDir* xvfbLog_ = nullptr;
  static inline std::string display_;
  marovi::testing::TempDir dataDir_;
};

// A loopback server standing for a foreign origin: the page must never reach it.
class ForeignOrigin {
 public:
  ForeignOrigin() {
    server_.Get(".*", [this](const httplib::Request&, httplib::Response& res) {
      ++requests_;
      res.set_content("reached", "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~ForeignOrigin() {
    server_.stop();
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/probe"; }
  int requests() const { return requests_; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::atomic<int> requests_ = 0;
  std::thread thread_;
};

TEST_F(WindowSmokeTest, StartsServesADeepRouteAndRefusesAnOffPolicyOrigin) {
  ForeignOrigin foreign;
  int status = -1;
  const std::string log = runToEnd({"--self-test", foreign.url()}, "", &status);
  EXPECT_EQ(status, 0) << log;
  EXPECT_TRUE(contains(log, "Starting Marovi Pharmacy OS v0.3.0")) << log;
  EXPECT_TRUE(contains(log, "Setup started")) << log;
  EXPECT_TRUE(contains(log, "Main window ready")) << log;

  const std::string prefix = "Self-test result: ";
  const auto at = log.find(prefix);
  ASSERT_NE(at, std::string::npos) << log;
  const json report =
      json::parse(log.substr(at + prefix.size(), log.find('\n', at) - at - prefix.size()));

  // The deep route was answered with the page itself.
  EXPECT_EQ(report["documentUrl"], "marovi://app/inventory") << report;
  EXPECT_EQ(report["title"], "Marovi — Pharmacy OS") << report;
  // The window opened at its initial inner size.
  EXPECT_EQ(report["innerWidth"], 1200) << report;
  EXPECT_EQ(report["innerHeight"], 800) << report;
  // /rpc reached the Api: an unknown method is answered with its error, not a transport failure.
  EXPECT_EQ(report["rpcStatus"], 200) << report;
  EXPECT_TRUE(report["rpcReply"].contains("error")) << report;
  // The foreign origin was refused by the policy before any request left the page.
  EXPECT_TRUE(report["probe"].get<std::string>().starts_with("refused")) << report;
  ASSERT_FALSE(report["violations"].empty()) << report;
  EXPECT_EQ(report["violations"][0]["directive"], "connect-src") << report;
  EXPECT_TRUE(contains(report["violations"][0]["blockedURI"], "127.0.0.1")) << report;
  EXPECT_EQ(foreign.requests(), 0);
}

TEST_F(WindowSmokeTest, WarningsOnlyHidesTheStartLines) {
  ForeignOrigin foreign;
  int status = -1;
  const std::string log = runToEnd({"--self-test", foreign.url()}, "warn", &status);
  // It ran to the end of the self-test, which needs the window, and said nothing at info level.
  EXPECT_EQ(status, 0) << log;
  EXPECT_FALSE(contains(log, "Starting Marovi Pharmacy OS")) << log;
  EXPECT_FALSE(contains(log, "Main window ready")) << log;
  EXPECT_FALSE(contains(log, "Self-test result")) << log;
}

TEST_F(WindowSmokeTest, StopSignalClosesTheWindowCleanly) {
  Process app({MAROVI_POS_EXECUTABLE}, environment(""), output());
  ASSERT_TRUE(app.started());
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!contains(readFile(output()), "Main window ready") &&
         std::chrono::steady_clock::now() < deadline && !app.waitFor(100ms)) {
  }
  ASSERT_TRUE(contains(readFile(output()), "Main window ready")) << readFile(output());
  app.signal(SIGTERM);
  const auto status = app.waitFor(60s);
  ASSERT_TRUE(status.has_value()) << readFile(output());
  EXPECT_EQ(*status, 0) << readFile(output());
  EXPECT_TRUE(contains(readFile(output()), "Main window closed")) << readFile(output());
}

}  // namespace
