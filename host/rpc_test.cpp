#include "host/rpc.h"

#include <gtest/gtest.h>

#include "core/base/error.h"

namespace marovi::host {
namespace {

TEST(Rpc, AnswersTheApiReplyAsJsonText) {
  Api api;
  api.add("test.echo", Access::none(), [](const Args& a) { return a.all(); });
  api.add("test.fail", Access::none(), [](const Args&) -> Json { throw Error("Stock is too low"); });
  api.add("test.bytes", Access::none(), [](const Args&) -> Json { return std::string("caf\xe9"); });

  EXPECT_EQ(Json::parse(answerRpc(api, R"({"method":"test.echo","params":{"n":3}})")),
            (Json{{"result", {{"n", 3}}}}));
  EXPECT_EQ(Json::parse(answerRpc(api, R"({"method":"test.fail"})"))["error"]["message"],
            "Stock is too low");
  EXPECT_TRUE(Json::parse(answerRpc(api, "not json")).contains("error"));
  // A handler's text that is not UTF-8 must not turn the reply into a failure.
  EXPECT_EQ(Json::parse(answerRpc(api, R"({"method":"test.bytes"})"))["result"], "caf\xef\xbf\xbd");
}

}  // namespace
}  // namespace marovi::host
