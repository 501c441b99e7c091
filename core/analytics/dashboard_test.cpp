/*
 * Tests the dashboard functions on a fake device. DashboardTest inserts sales and batches straight
 * into the local database with chosen times, quantities and sync flags, then checks the figures
 * against totals worked out by hand. The fake clock places sales on either side of UTC and local
 * midnights. A CloudSession over the fixture's fake HTTP, clock and settings lets the
 * branch-summary tests walk through each fallback by changing settings, marking the session linked
 * and scripting the HTTP answer.
 */
#include "core/analytics/dashboard.h"

#include <gtest/gtest.h>

#include "core/base/ids.h"
#include "core/testing/fake_device_test.h"

namespace marovi {
namespace {

using nlohmann::json;

constexpr std::int64_t kMinuteMs = 60000;
constexpr std::int64_t kDayMs = 24 * 60 * kMinuteMs;
// Minutes east of UTC, as salesAndStockFigures expects.
constexpr int kEastAfrica = 180;  // UTC+3

class DashboardTest : public testing::FakeDeviceTest {
 protected:
  CloudConfig config_{"http://cloud.test", "anon-key"};
  // config_ is declared before cloud_, so it is already constructed when cloud_ is built from it.
  CloudSession cloud_{config_, http_, clock_, kv_, settings_};

  // synced defaults to 0, so a sale counts as still pending for the cloud unless told otherwise.
  void sale(const std::string& branch, double total, std::int64_t atMs, int synced = 0) {
    db_.writeDb("INSERT INTO sales (id, branch_id, total, created_at, synced) VALUES (?,?,?,?,?)",
                {newId(), branch, total, isoFromEpochMs(atMs), synced});
  }
  // Quantity and expiry are json values so a test can store NULL, a negative number or a text that
  // is not a date.
  void batch(const std::string& branch, const std::string& product, json quantity,
             json expiry = nullptr) {
    db_.writeDb(
        "INSERT INTO batches (id, branch_id, product_id, quantity, expiry_date) VALUES (?,?,?,?,?)",
        {newId(), branch, product, quantity, expiry});
  }
  json figures(int offset = 0) { return salesAndStockFigures(db_, clock_, "b1", offset); }
};

// More sales today than a sample of recent rows holds: every one counts.
TEST_F(DashboardTest, TodaysFiguresCountEverySaleOfTheDay) {
  clock_.set(*epochMsFromIso("2025-03-10T18:00:00.000Z"));
  // 60 sales one minute apart, going back from 18:00, all fall on today's UTC day. i % 2 marks
  // every odd one synced, leaving 30 pending.
  for (int i = 0; i < 60; ++i) sale("b1", 100, clock_.nowMs() - i * kMinuteMs, i % 2);
  sale("b1", 5000, clock_.nowMs() - 2 * kDayMs);      // an older sale, still pending
  sale("b1", 7000, clock_.nowMs() - 3 * kDayMs, 1);   // an older sale, delivered
  sale("b2", 9000, clock_.nowMs());                   // another branch
  json shown = figures();
  EXPECT_EQ(shown["todaySales"], 60);
  EXPECT_DOUBLE_EQ(shown["todayRevenue"].get<double>(), 6000);
  // The delivered older sale is excluded by its flag, and b2's pending sale by its branch.
  EXPECT_EQ(shown["pendingSync"], 31);  // 30 of today's and the one from two days ago
  // Index 6 is today, index 4 is two days ago and index 3 is three days ago, because the chart
  // runs oldest first.
  EXPECT_DOUBLE_EQ(shown["chartData"][6]["value"].get<double>(), 6000);
  EXPECT_DOUBLE_EQ(shown["chartData"][4]["value"].get<double>(), 5000);
  EXPECT_DOUBLE_EQ(shown["chartData"][3]["value"].get<double>(), 7000);
}

// At 01:30 in UTC+3 the local day has begun while the UTC date is still the day before.
TEST_F(DashboardTest, TodayIsLocalWhileTheChartDaysAreUtcDates) {
  // 22:30Z is 01:30 on Jan 11 in UTC+3, so local today spans 2025-01-10T21:00Z to
  // 2025-01-11T21:00Z and only the 100 sale falls inside it.
  clock_.set(*epochMsFromIso("2025-01-10T22:30:00.000Z"));
  sale("b1", 100, *epochMsFromIso("2025-01-10T22:10:00.000Z"));  // 01:10 local, Jan 11
  sale("b1", 200, *epochMsFromIso("2025-01-10T20:59:59.999Z"));  // 23:59 local, Jan 10
  sale("b1", 400, *epochMsFromIso("2025-01-04T00:00:00.000Z"));  // first chart day
  sale("b1", 800, *epochMsFromIso("2025-01-03T23:59:59.999Z"));  // before the chart
  json local = figures(kEastAfrica);
  EXPECT_EQ(local["todaySales"], 1);
  EXPECT_DOUBLE_EQ(local["todayRevenue"].get<double>(), 100);

  json labels = json::array();
  for (const auto& point : local["chartData"]) labels.push_back(point["label"]);
  EXPECT_EQ(labels, json({"01-04", "01-05", "01-06", "01-07", "01-08", "01-09", "01-10"}));
  EXPECT_DOUBLE_EQ(local["chartData"][0]["value"].get<double>(), 400);
  // The last chart day is the UTC date Jan 10, which holds both the 100 and the 200 sale: 300. The
  // 800 sale on Jan 3 lies before the first chart day.
  EXPECT_DOUBLE_EQ(local["chartData"][6]["value"].get<double>(), 300);

  json utc = figures(0);  // the same moment read in UTC: both of Jan 10's sales are today's
  EXPECT_EQ(utc["todaySales"], 2);
  EXPECT_DOUBLE_EQ(utc["todayRevenue"].get<double>(), 300);
}

TEST_F(DashboardTest, NoSalesGiveZerosAndSevenEmptyDays) {
  json shown = figures();
  EXPECT_EQ(shown["todaySales"], 0);
  EXPECT_DOUBLE_EQ(shown["todayRevenue"].get<double>(), 0);
  EXPECT_EQ(shown["pendingSync"], 0);
  ASSERT_EQ(shown["chartData"].size(), 7u);
  // 2025-01-01 minus six days is 2024-12-26.
  EXPECT_EQ(shown["chartData"][0]["label"], "12-26");  // the fake clock stands at 2025-01-01
  EXPECT_EQ(shown["chartData"][6]["label"], "01-01");
  for (const auto& point : shown["chartData"]) EXPECT_DOUBLE_EQ(point["value"].get<double>(), 0);
}

TEST_F(DashboardTest, LowStockAddsEachProductsBatchesInTheBranch) {
  batch("b1", "ten", 4);
  batch("b1", "ten", 6);
  batch("b1", "eleven", 11);
  batch("b1", "empty", 0);
  batch("b1", "unknown", nullptr);
  batch("b1", "plenty", 500);
  batch("b2", "elsewhere", 1);  // another branch
  batch("b2", "eleven", -5);
  // In b1, "ten" sums 4+6=10, which is within the limit. "empty" sums to 0. "unknown" has a NULL
  // sum that COALESCE turns into 0. "eleven" and "plenty" exceed the limit. b2's rows are filtered
  // out by branch, including the -5 that would have brought "eleven" down to 6.
  EXPECT_EQ(figures()["lowStock"], 3);  // ten, empty, unknown
}

TEST_F(DashboardTest, ExpiringSoonCountsBatchesInStockUpToThirtyDaysAhead) {
  clock_.set(*epochMsFromIso("2025-06-01T12:00:00.000Z"));
  struct Case {
    json quantity;
    json expiry;
    bool counted;
  };
  // The horizon is 2025-07-01T12:00Z, so midnight of Jul 1 is counted and midnight of Jul 2 is
  // not.
  const Case cases[] = {
      {5, "2025-07-01", true},    // midnight of day 30 is before the moment 30 days ahead
      {5, "2025-07-02", false},   // after it
      {5, "2024-05-01", true},    // expired last year, still on the shelf
      {0, "2024-05-01", false},   // expired but empty
      {5, nullptr, false},        // no date
      {5, "01/07/2025", false},   // not a date
  };
  for (const auto& c : cases) batch("b1", "p", c.quantity, c.expiry);
  batch("b2", "p", 5, "2025-06-10");  // another branch
  std::int64_t expected = 0;
  // A bool adds as 0 or 1, so expected comes to 2.
  for (const auto& c : cases) expected += c.counted;
  EXPECT_EQ(expiringSoonCount(db_, clock_, "b1"), expected);
}

HttpResponse cloudAnswer(int status, const json& body) { return {status, {}, body.dump()}; }

TEST_F(DashboardTest, BranchSummaryExplainsWhyItFallsBackToTheLocalBranch) {
  settings_.setSetting("centre_name", "Kariakoo");
  // Removing branch_id stands for a device that has no branch yet; the count is then null rather
  // than 1.
  db_.writeDb("DELETE FROM app_settings WHERE key = 'branch_id'");  // a first run gives one
  EXPECT_EQ(fetchBranchSummary(settings_, cloud_),
            json({{"branchId", nullptr},
                  {"branchName", "Kariakoo"},
                  {"branchCount", nullptr},
                  {"error", kNoBranchMessage}}));

  settings_.setSetting("branch_id", "b1");
  json offline = fetchBranchSummary(settings_, cloud_);
  EXPECT_EQ(offline["branchCount"], 1);
  EXPECT_EQ(offline["error"], kBranchOfflineMessage);

  cloud_.markLinked();
  json noAccount = fetchBranchSummary(settings_, cloud_);
  EXPECT_EQ(noAccount["branchCount"], 1);
  EXPECT_EQ(noAccount["error"], kNoAccountMessage);

  settings_.setSetting("account_id", "acc1");
  // A 500 answer makes the cloud read throw, and the test expects the server's message to reach
  // the error text.
  http_.handle([](const HttpRequest&) {
    return cloudAnswer(500, {{"message", "branches are resting"}});
  });
  json failed = fetchBranchSummary(settings_, cloud_);
  EXPECT_EQ(failed["branchCount"], 1);
  EXPECT_EQ(failed["branchName"], "Kariakoo");
  EXPECT_NE(failed["error"].get<std::string>().find("branches are resting"), std::string::npos);
}

TEST_F(DashboardTest, BranchSummaryCountsTheAccountsBranchesAndNamesThisOne) {
  settings_.setSetting("branch_id", "b1");
  settings_.setSetting("account_id", "acc1");
  settings_.setSetting("centre_name", "Local name");
  cloud_.markLinked();
  std::string asked;
  // Captures the URL to check that the account filter became the query "account_id=eq.acc1".
  http_.handle([&asked](const HttpRequest& request) {
    asked = request.url;
    return cloudAnswer(200, json::array({{{"id", "b0"}, {"name", "Mwenge"}},
                                         {{"id", "b1"}, {"name", "Sinza"}},
                                         {{"id", "b2"}, {"name", "Posta"}}}));
  });
  // The count is all three rows, and the name is "Sinza" from the cloud rather than the stored
  // "Local name".
  EXPECT_EQ(fetchBranchSummary(settings_, cloud_),
            json({{"branchId", "b1"}, {"branchName", "Sinza"}, {"branchCount", 3}, {"error", nullptr}}));
  EXPECT_NE(asked.find("account_id=eq.acc1"), std::string::npos) << asked;
}

}  // namespace
}  // namespace marovi
