// Hostile input at the bridge: the browser-mode /rpc of the real Core, fed seeded random bodies,
// wrong parameter types for every method, unknown methods, huge bodies, and every method that
// needs a signed-in operator (or an administrator) called without one. Every answer must be a
// well-formed error or result, nothing may crash, and a refused call may write nothing.
//
// MAROVI_FUZZ_RUNS sets the number of random bodies (long form: 20000), MAROVI_FAULT_SEED the seed.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "core/api/core.h"
#include "core/app/operators.h"
#include "core/testing/temp_dir.h"
#include "host/browser_access.h"
#include "host/browser_server.h"

namespace marovi::host {

std::span<const EmbeddedFile> fixtureSiteFiles();

namespace {

std::int64_t envNumber(const char* name, std::int64_t fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::atoll(text) : fallback;
}

// Methods left out of the random calls: a long poll that would wait out its full time, and the
// scheduler, whose own cycles would write while the test compares snapshots.
bool isLeftOut(const std::string& method) {
  return method == "events.next" || method == "sync.startScheduler";
}

class RpcFuzz : public ::testing::Test {
 protected:
  void SetUp() override {
    core_.db().initDb();
    port_ = server_.bind({"127.0.0.1", 0}, token_);
    serving_ = std::thread([this] { server_.run(); });
  }
  void TearDown() override {
    server_.stop();
    serving_.join();
    core_.shutdown();
  }

  httplib::Result post(const std::string& body) {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(30, 0);
    return client.Post("/rpc", {{BrowserAccess::kTokenHeader, token_}}, body, "application/json");
  }

  // The answer must be a 4xx, or a JSON object holding exactly one of result and error, the
  // error with a text message. Gives the error message, or "" for a result.
  std::string expectWellFormed(const std::string& body) {
    auto answer = post(body);
    if (!answer) {
      ADD_FAILURE() << "no answer (" << httplib::to_string(answer.error()) << ") to " << body.substr(0, 200);
      return "";
    }
    if (answer->status >= 400 && answer->status < 500) return "status " + std::to_string(answer->status);
    EXPECT_EQ(answer->status, 200) << body.substr(0, 200);
    Json reply = Json::parse(answer->body, nullptr, false);
    if (!reply.is_object() || reply.contains("result") == reply.contains("error")) {
      ADD_FAILURE() << "malformed answer " << answer->body.substr(0, 200) << " to " << body.substr(0, 200);
      return "";
    }
    if (reply.contains("result")) return "";
    EXPECT_TRUE(reply["error"].is_object() && reply["error"]["message"].is_string()) << answer->body;
    std::string message = reply["error"].value("message", "");
    EXPECT_FALSE(message.empty()) << "an error without a message for " << body.substr(0, 200);
    return message;
  }

  // Every row of every table and every key of the key-value store, as text.
  std::string snapshot() {
    std::string all;
    for (const Row& table : core_.db().queryDb(
             "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
      std::string name = table["name"];
      all += name + ":" + Json(core_.db().queryDb("SELECT * FROM \"" + name + "\" ORDER BY rowid")).dump() + "\n";
    }
    for (const char* key : {"marovi_supabase_session", "marovi-pharmacy-storage", "marovi-locale"}) {
      all += std::string(key) + "=" + core_.kv().get(key).value_or("") + "\n";
    }
    return all;
  }

  // A call whose refusal must leave everything as it was.
  void expectRefusedWithoutTrace(const std::string& method, const Json& params, const std::string& refusal) {
    std::string before = snapshot();
    std::string message = expectWellFormed(Json{{"method", method}, {"params", params}}.dump());
    EXPECT_EQ(message, refusal) << method << " " << params.dump();
    EXPECT_EQ(snapshot(), before) << method << " wrote while refused";
  }

  testing::TempDir dir_;
  CurlTransport network_{{500, 1000}};
  // The cloud is a closed loopback port: calls that reach for it fail at once.
  Core core_{dir_.path(), CoreOptions{&network_, nullptr, CloudConfig{"http://127.0.0.1:9", "anon"}}};
  const std::string token_ = newAccessToken();
  FileTable files_{fixtureSiteFiles()};
  BrowserServer server_{core_.api(), files_, "default-src 'self'"};
  int port_ = 0;
  std::thread serving_;
};

Json randomValue(std::mt19937& random, int depth = 0) {
  switch (random() % (depth > 2 ? 5 : 7)) {
    case 0: return nullptr;
    case 1: return random() % 2 == 0;
    case 2: return static_cast<std::int64_t>(random()) - (1LL << 31);
    case 3: return std::ldexp(static_cast<double>(random()), static_cast<int>(random() % 80) - 40);
    case 4: {
      static const char* kTexts[] = {"", " ", "'; DROP TABLE sales; --", "../../etc/passwd", "%00",
                                     "d\xc3\xa9j\xc3\xa0", "NaN", "1e309", "{\"a\":1}", "RCP-1", "-1"};
      return kTexts[random() % std::size(kTexts)];
    }
    case 5: {
      Json list = Json::array();
      for (int i = 0, n = random() % 4; i < n; ++i) list.push_back(randomValue(random, depth + 1));
      return list;
    }
    default: {
      static const char* kKeys[] = {"id", "branchId", "name", "pin", "lines", "quantity", "code",
                                    "query", "key", "value", "email", "password", "width", "height",
                                    "pixels", "productId", "batchId", "countedCash", "locale", "online"};
      Json object = Json::object();
      for (int i = 0, n = random() % 5; i < n; ++i) {
        object[kKeys[random() % std::size(kKeys)]] = randomValue(random, depth + 1);
      }
      return object;
    }
  }
}

std::string randomBody(std::mt19937& random, const std::vector<std::string>& methods) {
  switch (random() % 6) {
    case 0: {  // bytes
      std::string bytes(random() % 512, '\0');
      for (char& c : bytes) c = static_cast<char>(random());
      return bytes;
    }
    case 5: {  // a well-formed call but for a text that is not UTF-8
      std::string method = methods[random() % methods.size()];
      return "{\"method\":\"" + method + "\",\"params\":{\"key\":\"\xff\xfe\",\"query\":\"\xc3\"}}";
    }
    case 1: {  // a well-formed call cut short
      std::string body = Json{{"method", methods[random() % methods.size()]}, {"params", randomValue(random)}}.dump();
      return body.substr(0, random() % (body.size() + 1));
    }
    case 2:  // a request that is not an object, or whose method is not a text
      return Json::array({"method", randomValue(random)}).dump();
    case 3:
      return Json{{"method", randomValue(random)}, {"params", randomValue(random)}}.dump();
    default: {  // a known method with random parameters
      std::string method;
      do method = methods[random() % methods.size()]; while (isLeftOut(method));
      return Json{{"method", method}, {"params", randomValue(random)}}.dump();
    }
  }
}

TEST_F(RpcFuzz, RandomBodiesGetWellFormedAnswers) {
  const auto seed = static_cast<unsigned>(envNumber("MAROVI_FAULT_SEED", 20261215));
  const std::int64_t runs = envNumber("MAROVI_FUZZ_RUNS", 1500);
  std::vector<std::string> methods;
  for (const auto& [name, access] : core_.api().methods()) methods.push_back(name);
  methods.push_back("no.such.method");
  std::mt19937 random(seed);
  for (std::int64_t run = 0; run < runs && !HasFailure(); ++run) {
    expectWellFormed(randomBody(random, methods));
  }
  // Deep nesting and a body past the size limit.
  expectWellFormed(std::string(100000, '[') + std::string(100000, ']'));
  auto huge = post(std::string(64 * 1024 * 1024, ' '));
  ASSERT_TRUE(huge);
  EXPECT_EQ(huge->status, 413);
  // Still serving after all of it.
  EXPECT_EQ(expectWellFormed(R"({"method":"locale.get","params":{}})"), "");
  std::cout << "seed " << seed << ": " << runs << " random bodies answered well-formed\n";
}

TEST_F(RpcFuzz, EveryGuardedMethodIsRefusedWithoutTraceToThoseWhoMayNotCallIt) {
  // Nobody signed in.
  for (const auto& [method, access] : core_.api().methods()) {
    if (access.level() == Access::Level::None) continue;
    expectRefusedWithoutTrace(method, Json::object(), kSignInFirstMessage);
    expectRefusedWithoutTrace(method, {{"id", "x"}, {"branchId", "x"}}, kSignInFirstMessage);
  }
  // An operator who is not an administrator.
  std::string branch = core_.settings().getText("branch_id").value();
  Row admin = createOperator(core_.db(), core_.clock(), branch, "Boss", "1111", "admin");
  Row clerk = createOperator(core_.db(), core_.clock(), branch, "Clerk", "2222", "operator");
  Json signedIn = core_.api().call("session.signIn", {{"operatorId", clerk["id"]}, {"pin", "2222"}});
  ASSERT_TRUE(signedIn.contains("result") && !signedIn["result"].is_null()) << signedIn.dump();
  int refused = 0;
  for (const auto& [method, access] : core_.api().methods()) {
    auto refusal = access.refusal(&core_.auth());
    if (!refusal) continue;
    ++refused;
    expectRefusedWithoutTrace(method, {{"id", admin["id"]}, {"branchId", branch}, {"name", "Mine"},
                                       {"pin", "9999"}, {"role", "admin"}, {"key", "branch_id"},
                                       {"value", "elsewhere"}},
                              *refusal);
  }
  EXPECT_GT(refused, 0) << "no method is kept from operators";
}

}  // namespace
}  // namespace marovi::host
