/*
 * Tests the notification list and the read mark on a fake device. Rows are stored through
 * notificationFromCloud and upsertLocal, as the pull would store them, and the sync_queue is read
 * back to check what a mark queued.
 */
#include "core/stock/notifications.h"

#include <gtest/gtest.h>

#include "core/data/row_upsert.h"
#include "core/testing/fake_device_test.h"

namespace marovi {
namespace {

class NotificationsTest : public testing::FakeDeviceTest {
 protected:
  // Stores notification n<i>, created i minutes after a fixed time.
  void store(int i, int adminOnly = 0, int read = 0) {
    // Each notification is stamped i minutes after a fixed base, so created_at order follows i.
    std::string stamp = isoFromEpochMs(1735718400000 + i * 60000);
    upsertLocal(db_, "notifications",
                notificationFromCloud({{"id", "n" + std::to_string(i)},
                                       {"kind", "order"},
                                       {"title", "T"},
                                       {"admin_only", adminOnly == 1},
                                       {"read", read == 1},
                                       {"created_at", stamp}}));
  }
  // Collects the ids in list order, so the comparisons below check order as well as membership.
  std::vector<std::string> ids(const Rows& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(row["id"]);
    return out;
  }
  Rows queued() {
    return db_.queryDb("SELECT table_name, row_id, operation, payload FROM sync_queue");
  }
};

TEST_F(NotificationsTest, ListsTheFiftyNewestNewestFirst) {
  // Stored out of order, so the order is the query's.
  for (int i = 0; i < 60; ++i) store((i * 7) % 60);
  Rows listed = listNotifications(db_, true);
  ASSERT_EQ(listed.size(), 50u);
  EXPECT_EQ(listed.front()["id"], "n59");
  // The 50 newest of n0 to n59 are n59 down to n10.
  EXPECT_EQ(listed.back()["id"], "n10");
  for (std::size_t i = 1; i < listed.size(); ++i) {
    EXPECT_GT(listed[i - 1]["created_at"].get<std::string>(),
              listed[i]["created_at"].get<std::string>());
  }
  EXPECT_EQ(listed.front()["read"], 0);
}

TEST_F(NotificationsTest, OperatorsNeverSeeAdministratorOnlyOnes) {
  store(1, 1);
  store(2, 0);
  store(3, 1);
  // The administrator sees all three, newest first; the operator sees only n2.
  EXPECT_EQ(ids(listNotifications(db_, true)), (std::vector<std::string>{"n3", "n2", "n1"}));
  EXPECT_EQ(ids(listNotifications(db_, false)), (std::vector<std::string>{"n2"}));
  // Nor can they mark one read.
  EXPECT_FALSE(markNotificationRead(db_, clock_, "n1", false));
  EXPECT_EQ(db_.queryDb("SELECT read FROM notifications WHERE id = 'n1'")[0]["read"], 0);
  EXPECT_TRUE(queued().empty());
}

TEST_F(NotificationsTest, MarkingReadWritesTheRowAndQueuesOnePatchOnlyOnce) {
  store(1);
  store(2, 0, 1);
  EXPECT_TRUE(markNotificationRead(db_, clock_, "n1", false));
  EXPECT_EQ(db_.queryDb("SELECT read FROM notifications WHERE id = 'n1'")[0]["read"], 1);
  Rows entries = queued();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["table_name"], "notifications");
  EXPECT_EQ(entries[0]["row_id"], "n1");
  EXPECT_EQ(entries[0]["operation"], "patch");
  // The payload holds only the read flag, as a JSON boolean.
  EXPECT_EQ(Row::parse(entries[0]["payload"].get<std::string>()), Row({{"read", true}}));

  // Already read, or unknown: nothing changes and nothing is queued.
  EXPECT_FALSE(markNotificationRead(db_, clock_, "n1", false));
  // n2 was stored already read, so even an administrator's mark changes nothing.
  EXPECT_FALSE(markNotificationRead(db_, clock_, "n2", true));
  EXPECT_FALSE(markNotificationRead(db_, clock_, "missing", true));
  EXPECT_EQ(queued().size(), 1u);
}

}  // namespace
}  // namespace marovi
