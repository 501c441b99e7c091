/*
 * Runs a real BrowserServer on a free loopback port in a background thread and drives it with
 * httplib clients. The tests check file serving with the policy header and route fallbacks, and
 * the cookie issued for the token URL. They also check that rpc answers stay uncompressed, that
 * calls without the token or from a foreign Host or Origin are refused, and that blocked long
 * polls leave threads for other calls.
 */
#include "host/browser_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace marovi::host {

// The files the FileTable serves. The tests expect an HTML page titled "Fixture page" and a script
// at /assets/app-3f9a1c.js.
std::span<const EmbeddedFile> fixtureSiteFiles();

namespace {

constexpr const char* kPolicy = "default-src 'self'";
constexpr const char* kEcho = R"({"method":"test.echo","params":{"n":1}})";

// A server on a free loopback port with a small Api: test.echo answers its params,
// test.wait blocks until released, like the event long poll.
class BrowserServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    api_.add("test.echo", Access::none(), [](const Args& a) { return a.all(); });
    // Counts itself in waiting_ and notifies, so a test can see how many calls are blocked, then
    // waits until released_ is set.
    api_.add("test.wait", Access::none(), [this](const Args&) {
      std::unique_lock lock(mutex_);
      ++waiting_;
      changed_.notify_all();
      changed_.wait(lock, [this] { return released_; });
      return Json("released");
    });
    // Port 0 picks any free port; bind must come before run, which refuses to start without a
    // bound address.
    port_ = server_.bind({"127.0.0.1", 0}, token_);
    serving_ = std::thread([this] { server_.run(); });
  }

  void TearDown() override {
    // Release first, so any handler still blocked in test.wait can return before the server is
    // stopped and its thread joined.
    release();
    server_.stop();
    serving_.join();
  }

  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

  httplib::Client client() const { return httplib::Client("127.0.0.1", port_); }
  std::string own(const char* host) const { return host + (":" + std::to_string(port_)); }

  httplib::Result rpc(const httplib::Headers& headers, const char* body = kEcho) {
    return client().Post("/rpc", headers, body, "application/json");
  }

  const std::string token_ = newAccessToken();
  Api api_;
  FileTable files_{fixtureSiteFiles()};
  // Declared after api_, files_ and token_ because the server keeps references to the Api and
  // FileTable; members are built in declaration order.
  BrowserServer server_{api_, files_, kPolicy};
  int port_ = 0;
  std::thread serving_;

  std::mutex mutex_;  // guards waiting_, released_
  std::condition_variable changed_;
  int waiting_ = 0;
  bool released_ = false;
};

TEST_F(BrowserServerTest, ServesPagesWithThePolicyAndTheIndexForRoutes) {
  // "/inventory" and "/pos?tab=2" name no file, yet each gets the index page with the policy
  // header; no token in the URL means no cookie.
  for (const char* path : {"/", "/inventory", "/pos?tab=2"}) {
    auto res = client().Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 200) << path;
    EXPECT_NE(res->body.find("<title>Fixture page</title>"), std::string::npos) << path;
    EXPECT_EQ(res->get_header_value("Content-Security-Policy"), kPolicy) << path;
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8") << path;
    EXPECT_FALSE(res->has_header("Set-Cookie")) << path;
  }
  auto script = client().Get("/assets/app-3f9a1c.js");
  ASSERT_TRUE(script);
  EXPECT_EQ(script->get_header_value("Content-Type"), "text/javascript; charset=utf-8");
}

TEST_F(BrowserServerTest, TheTokenUrlGivesTheCookieThatOpensRpc) {
  EXPECT_EQ(server_.openUrl(), "http://127.0.0.1:" + std::to_string(port_) + "/?token=" + token_);
  EXPECT_EQ(token_.size(), 64u);

  // A wrong token of the right length still gets the page, but no cookie.
  auto wrong = client().Get("/?token=" + std::string(64, 'a'));
  ASSERT_TRUE(wrong);
  EXPECT_FALSE(wrong->has_header("Set-Cookie"));

  auto page = client().Get("/?token=" + token_);
  ASSERT_TRUE(page);
  ASSERT_EQ(page->status, 200);
  const std::string cookie = page->get_header_value("Set-Cookie");
  EXPECT_EQ(cookie, "marovi_token=" + token_ + "; Path=/; HttpOnly; SameSite=Strict");

  // The browser sends back only "name=value", possibly among other cookies.
  auto res = rpc({{"Cookie", "theme=dark; marovi_token=" + token_}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(Json::parse(res->body), (Json{{"result", {{"n", 1}}}}));
}

TEST_F(BrowserServerTest, AnswersGoOutUncompressedEvenToABrowserThatAcceptsCompression) {
  // Compressing a large answer on loopback cost seconds at the slowest brotli setting.
  std::string large = R"({"method":"test.echo","params":{"rows":")" + std::string(1 << 20, 'x') + R"("}})";
  httplib::Client c = client();
  // With decompression off, the test sees the raw Content-Encoding header the server sent.
  c.set_decompress(false);
  auto res = c.Post("/rpc", {{"X-Marovi-Token", token_}, {"Accept-Encoding", "gzip, deflate, br"}},
                    large, "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_FALSE(res->has_header("Content-Encoding")) << res->get_header_value("Content-Encoding");
  EXPECT_EQ(res->get_header_value("Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(Json::parse(res->body)["result"]["rows"].get<std::string>().size(), 1u << 20);
}

TEST_F(BrowserServerTest, RpcWithoutTheRightTokenIsForbidden) {
  // In order: no token; empty; right length but wrong; one character short; one character long;
  // wrong cookie value; a cookie whose name only ends in marovi_token.
  const std::vector<httplib::Headers> refused = {
      {},
      {{"X-Marovi-Token", ""}},
      {{"X-Marovi-Token", std::string(64, '0')}},
      {{"X-Marovi-Token", token_.substr(0, 63)}},
      {{"X-Marovi-Token", token_ + "0"}},
      {{"Cookie", "marovi_token=" + std::string(64, '0')}},
      {{"Cookie", "other_marovi_token=" + token_}},
  };
  for (const auto& headers : refused) {
    auto res = rpc(headers);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 403);
    EXPECT_EQ(Json::parse(res->body)["error"]["message"],
              "Forbidden: missing or wrong access token");
  }
  auto res = rpc({{"X-Marovi-Token", token_}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}

TEST_F(BrowserServerTest, ForeignOriginOrHostIsForbiddenEvenWithTheToken) {
  const std::string port = std::to_string(port_);
  // Each case sets one header. A Host without the port fails because isOwnHost needs the exact
  // "host:port".
  const struct {
    httplib::Headers headers;
    int status;
  } cases[] = {
      {{{"Origin", "http://127.0.0.1:" + port}}, 200},
      {{{"Origin", "http://localhost:" + port}}, 200},
      {{{"Host", "localhost:" + port}}, 200},
      {{{"Origin", "https://evil.example"}}, 403},
      {{{"Origin", "http://127.0.0.1:" + std::to_string(port_ + 1)}}, 403},
      {{{"Origin", "https://127.0.0.1:" + port}}, 403},
      {{{"Origin", "null"}}, 403},
      {{{"Host", "evil.example"}}, 403},
      {{{"Host", "evil.example:" + port}}, 403},
      {{{"Host", "127.0.0.1"}}, 403},
  };
  for (const auto& c : cases) {
    httplib::Headers headers = c.headers;
    // The right token is added to every case, so only the Host or Origin decides the status.
    headers.emplace("X-Marovi-Token", token_);
    auto res = rpc(headers);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status)
        << c.headers.begin()->first << ": " << c.headers.begin()->second;
  }
  // Page requests pass the same pre-routing check as rpc calls.
  auto page = client().Get("/", {{"Host", "evil.example"}});
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 403);
}

TEST_F(BrowserServerTest, LongPollsDoNotStarveOtherCalls) {
  // More blocked calls than a default-sized pool has threads.
  constexpr int kBlocked = 12;
  std::vector<std::future<int>> blocked;
  for (int i = 0; i < kBlocked; ++i) {
    blocked.push_back(std::async(std::launch::async, [this] {
      httplib::Client c = client();
      c.set_read_timeout(30);
      auto res = c.Post("/rpc", {{"X-Marovi-Token", token_}}, R"({"method":"test.wait"})",
                        "application/json");
      return res ? res->status : -1;
    }));
  }
  {
    std::unique_lock lock(mutex_);
    // Waits until all 12 are inside the handler, each holding a server thread, before trying
    // another call.
    ASSERT_TRUE(
        changed_.wait_for(lock, std::chrono::seconds(10), [this] { return waiting_ == kBlocked; }));
  }
  // This echo call must still get a free thread while the long polls are blocked.
  auto res = rpc({{"X-Marovi-Token", token_}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  release();
  for (auto& call : blocked) EXPECT_EQ(call.get(), 200);
}

}  // namespace
}  // namespace marovi::host
