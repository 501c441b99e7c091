/*
 * Runs SettingsStore against a LocalDb in a fresh temporary directory for each test. The tests
 * check the stored text through raw() as well as the decoded reads. They also cover the watermark
 * fallback, unlinking, and a write refused by a trigger.
 */
#include "core/data/settings_store.h"

#include <gtest/gtest.h>

#include "core/base/error.h"
#include "core/testing/temp_dir.h"

namespace marovi {
namespace {

using testing::TempDir;

// Members are built in declaration order, so the directory exists before LocalDb opens it and
// settings_ binds to an already constructed db_.
class SettingsStoreTest : public ::testing::Test {
 protected:
  TempDir dir_;
  LocalDb db_{dir_.path()};
  SettingsStore settings_{db_};

  // Reads the stored text without decoding it; "<absent>" marks a missing row.
  std::string raw(const std::string& key) {
    auto rows = db_.queryDb("SELECT value FROM app_settings WHERE key = ?", {key});
    return rows.empty() ? "<absent>" : rows[0]["value"].get<std::string>();
  }
};

TEST_F(SettingsStoreTest, ValuesAreJsonEncodedExactlyOnce) {
  settings_.setSetting("last_synced_at", "2025-01-31T08:05:09.123Z");
  EXPECT_EQ(raw("last_synced_at"), "\"2025-01-31T08:05:09.123Z\"");
  // The timestamp's 24 characters plus the two quotes of a single JSON encoding give 26; a second
  // encoding would add escaped quotes.
  EXPECT_EQ(raw("last_synced_at").size(), 26u);
  EXPECT_EQ(settings_.getSetting("last_synced_at"), "2025-01-31T08:05:09.123Z");

  settings_.setSetting("tax_rate", 18);
  EXPECT_EQ(raw("tax_rate"), "18");
  // nullptr is stored as the JSON text "null", which is a present value, unlike a missing key.
  settings_.setSetting("payme_wallet_number", nullptr);
  EXPECT_EQ(raw("payme_wallet_number"), "null");
  EXPECT_EQ(settings_.getSetting("missing"), std::nullopt);
}

TEST_F(SettingsStoreTest, WritingAKeyTwiceKeepsOneRowWithTheSecondValue) {
  settings_.setSetting("pharmacy_name", "Duka la Dawa");
  settings_.setSetting("pharmacy_name", "Afya Bora");
  // A single row after two writes shows that the upsert replaced the value instead of adding a
  // row.
  EXPECT_EQ(db_.queryDb("SELECT COUNT(*) AS n FROM app_settings WHERE key = "
                        "'pharmacy_name'")[0]["n"],
            1);
  EXPECT_EQ(settings_.getText("pharmacy_name"), "Afya Bora");
  auto many = settings_.getSettings({"pharmacy_name", "missing"});
  EXPECT_EQ(many.size(), 1u);
  EXPECT_EQ(many["pharmacy_name"], "Afya Bora");
}

TEST_F(SettingsStoreTest, UndecodableOrNonTextBranchReadsAsNone) {
  db_.writeDb("UPDATE app_settings SET value = 'not json' WHERE key = 'branch_id'");
  EXPECT_EQ(settings_.branchId(), std::nullopt);
  // A number decodes as a setting but is not a text, so branchId still gives none.
  settings_.setSetting("branch_id", 42);
  EXPECT_EQ(settings_.branchId(), std::nullopt);
  settings_.setSetting("branch_id", "b-1");
  EXPECT_EQ(settings_.branchId(), "b-1");
}

TEST_F(SettingsStoreTest, WatermarksArePlainTextPerBranchAndTable) {
  EXPECT_EQ(settings_.pullWatermark("b1", "orders"), "1970-01-01T00:00:00Z");
  settings_.setPullWatermark("b1", "orders", "2025-02-01T10:00:00.000Z");
  settings_.setPullWatermark("b2", "orders", "2025-03-01T10:00:00.000Z");
  // The watermark is stored without JSON quotes, unlike values written by setSetting.
  EXPECT_EQ(raw("last_pull_b1_orders"), "2025-02-01T10:00:00.000Z");
  EXPECT_EQ(settings_.pullWatermark("b1", "orders"), "2025-02-01T10:00:00.000Z");
  EXPECT_EQ(settings_.pullWatermark("b2", "orders"), "2025-03-01T10:00:00.000Z");
  EXPECT_EQ(settings_.pullWatermark("b1", "products"), "1970-01-01T00:00:00Z");
}

TEST_F(SettingsStoreTest, ATableWithoutAMarkOfItsOwnReadsTheBranchsEarlierMark) {
  // Written raw, as the branch-wide mark an earlier version would have left behind.
  db_.writeDb(
      "INSERT INTO app_settings (key, value) VALUES ('last_pull_b1', "
      "'2025-01-01T08:00:00.000Z')");
  settings_.setPullWatermark("b1", "products", "2025-02-01T10:00:00.000Z");
  EXPECT_EQ(settings_.pullWatermark("b1", "products"), "2025-02-01T10:00:00.000Z");
  // "batches" has no mark of its own, so it falls back to the branch's mark; branch b2 has neither
  // and gets the epoch.
  EXPECT_EQ(settings_.pullWatermark("b1", "batches"), "2025-01-01T08:00:00.000Z");
  EXPECT_EQ(settings_.pullWatermark("b2", "batches"), "1970-01-01T00:00:00Z");
}

TEST_F(SettingsStoreTest, UnlinkingRemovesOnlyTheLinkKeys) {
  for (const char* key : {"branch_id", "account_id", "centre_name", "centre_address"}) {
    settings_.setSetting(key, std::string("v-") + key);
  }
  settings_.removeLinkKeys();
  EXPECT_EQ(settings_.getSetting("branch_id"), std::nullopt);
  EXPECT_EQ(settings_.getSetting("account_id"), std::nullopt);
  EXPECT_EQ(settings_.getText("centre_name"), "v-centre_name");
  EXPECT_EQ(settings_.getText("centre_address"), "v-centre_address");
}

TEST_F(SettingsStoreTest, FailedWriteKeepsThePreviousValue) {
  settings_.setSetting("pharmacy_name", "Afya");
  // The trigger aborts every UPDATE on app_settings. The upsert's conflict path is an update, so
  // the second write fails and the first value stays.
  db_.writeDb("CREATE TRIGGER refuse BEFORE UPDATE ON app_settings BEGIN SELECT RAISE(ABORT, "
              "'disk says no'); END");
  EXPECT_THROW(settings_.setSetting("pharmacy_name", "Other"), Error);
  EXPECT_EQ(settings_.getText("pharmacy_name"), "Afya");
}

}  // namespace
}  // namespace marovi
