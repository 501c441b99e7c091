/*
 * Checks who may call the dashboard and records methods, and that filters, paging and the local
 * day reach the stored sales. The fixture builds the stores in a temporary directory, registers
 * both method groups on one Api, links branch b1 and stores two sales. Each test then signs in by
 * setting the operator directly on the auth store.
 */
#include <gtest/gtest.h>

#include "core/api/methods.h"
#include "core/testing/fake_clock.h"
#include "core/testing/fake_http.h"
#include "core/testing/temp_dir.h"

namespace marovi {
namespace {

// The dashboard's and the records' Api over one device, with whoever the test signs in.
class AnalyticsMethodsTest : public ::testing::Test {
 protected:
  // Members are built in the order they are declared, so each is declared after the ones its
  // initialiser uses: the database and key-value store need the directory, and the cloud session,
  // auth store and Api need those above them.
  testing::TempDir dir_;
  LocalDb db_{dir_.path()};
  KvStore kv_{dir_.path()};
  SettingsStore settings_{db_};
  testing::FakeClock clock_;
  testing::FakeHttp http_;
  CloudSession cloud_{CloudConfig{"", ""}, http_, clock_, kv_, settings_};
  AuthStore session_{kv_, [](const std::string&) { return std::nullopt; }};
  Api api_{&session_};

  void SetUp() override {
    registerDashboardMethods(api_, db_, clock_, settings_, cloud_);
    registerRecordsMethods(api_, db_);
    settings_.setSetting("branch_id", "b1");
    // Stores one sale on each side of midnight UTC, both at 10:00, with totals 100 and 250 and ids
    // built from the day, so day filters and local-day figures can tell them apart.
    for (auto [day, total] : {std::pair{"2024-12-31", 100}, std::pair{"2025-01-01", 250}}) {
      db_.writeDb("INSERT INTO sales (id, branch_id, total, created_at) VALUES (?, 'b1', ?, ?)",
                  {std::string("s") + day, total, std::string(day) + "T10:00:00.000Z"});
    }
  }
  void signIn(const std::string& role) {
    session_.setOperator(Json{{"id", "op1"}, {"name", "Asha"}, {"role", role}});
  }
  // Returns the error message of a refused call, or an empty string when the call succeeded.
  std::string refusal(const std::string& method, const Json& params = Json::object()) {
    Json reply = api_.call(method, params);
    return reply.contains("error") ? reply["error"].value("message", "") : "";
  }
};

TEST_F(AnalyticsMethodsTest, TheDashboardIsEveryOperatorsTheRecordsAnAdministrators) {
  for (const char* method : {"dashboard.figures", "dashboard.branchSummary", "records.receipts",
                             "records.audit"}) {
    EXPECT_EQ(refusal(method), kSignInFirstMessage) << method;
  }
  signIn("operator");
  EXPECT_EQ(refusal("dashboard.figures"), "");
  EXPECT_EQ(refusal("dashboard.branchSummary"), "");
  // A plain operator gets both dashboard methods, but the receipts need the receipt permission and
  // the audit is for administrators, and each refusal has its own message.
  EXPECT_EQ(refusal("records.receipts"), kNoPermissionMessage);
  EXPECT_EQ(refusal("records.audit"), kAdminOnlyMessage);
  signIn("admin");
  EXPECT_EQ(refusal("records.receipts"), "");
  EXPECT_EQ(refusal("records.audit"), "");
}

TEST_F(AnalyticsMethodsTest, CallsCarryTheirFiltersPagesAndLocalDay) {
  signIn("admin");
  Json page = api_.call("records.receipts", {{"date", "2024-12-31"}})["result"];
  EXPECT_EQ(page["total"], 1);
  EXPECT_EQ(page["entries"][0]["sale_id"], "s2024-12-31");
  // With offset 1 and limit 1, the one entry is the 2024-12-31 sale while the total stays 2, so
  // receipts are listed newest first.
  page = api_.call("records.receipts", {{"offset", 1}, {"limit", 1}})["result"];
  EXPECT_EQ(page["total"], 2);
  ASSERT_EQ(page["entries"].size(), 1u);
  EXPECT_EQ(page["entries"][0]["sale_id"], "s2024-12-31");

  // At 00:00 UTC on 1 January it is still 31 December seven hours west of Greenwich.
  Json west = api_.call("dashboard.figures", {{"utcOffsetMinutes", -420}})["result"];
  EXPECT_EQ(west["todaySales"], 1);
  EXPECT_EQ(west["todayRevenue"], 100.0);
  EXPECT_EQ(west["branchId"], "b1");
  EXPECT_FALSE(west.contains("expiringSoon"));
  // Without an offset the day is the UTC one, 1 January, which holds the 250 sale; withExpiring
  // adds expiringSoon, which is 0 because no batches are stored.
  Json opening = api_.call("dashboard.figures", {{"withExpiring", true}})["result"];
  EXPECT_EQ(opening["todayRevenue"], 250.0);  // no offset given: UTC
  EXPECT_EQ(opening["expiringSoon"], 0);
}

}  // namespace
}  // namespace marovi
