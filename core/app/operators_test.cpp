/*
 * Tests the operator functions against a real LocalDb in a temporary directory with a fake clock.
 * Each test checks both the stored rows and the sync_queue entries the change leaves. The queue
 * helper lists entries in insertion order, and payload parses the stored JSON text back for
 * comparison.
 */
#include "core/app/operators.h"

#include <gtest/gtest.h>

#include "core/app/pin_hash.h"
#include "core/testing/fake_clock.h"
#include "core/testing/temp_dir.h"

namespace marovi {
namespace {

using nlohmann::json;

// dir_ is declared before db_, so the directory exists when the database opens and is removed only
// after the database is destroyed.
class OperatorsTest : public ::testing::Test {
 protected:
  testing::TempDir dir_;
  LocalDb db_{dir_.path()};
  testing::FakeClock clock_;

  Rows queue() {
    return db_.queryDb(
        "SELECT table_name, row_id, operation, payload FROM sync_queue ORDER BY "
        "rowid");
  }
  json payload(const Row& entry) { return json::parse(entry["payload"].get<std::string>()); }
};

TEST_F(OperatorsTest, CreateStoresTheHashAndQueuesAnInsertWithAllSixFields) {
  Row created = createOperator(db_, clock_, "b1", "Amina", "1234", "admin");
  EXPECT_EQ(created["pin_hash"], hashPin("1234"));
  EXPECT_EQ(created["created_at"], "2025-01-01T00:00:00.000Z");
  EXPECT_EQ(created["id"].get<std::string>().size(), 36u);
  EXPECT_EQ(fetchOperator(db_, created["id"]), created);

  auto entries = queue();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["table_name"], "operators");
  EXPECT_EQ(entries[0]["row_id"], created["id"]);
  EXPECT_EQ(entries[0]["operation"], "insert");
  EXPECT_EQ(payload(entries[0]), created);
}

TEST_F(OperatorsTest, ListIsTheBranchOnlyInByteOrderOfNames) {
  for (const char* name : {"zawadi", "Baraka", "amina", "Zuberi"}) {
    createOperator(db_, clock_, "b1", name, "1111", "operator");
  }
  createOperator(db_, clock_, "b2", "Other branch", "1111", "operator");
  std::vector<std::string> names;
  for (const Row& row : fetchOperators(db_, "b1")) names.push_back(row["name"]);
  // Byte order puts upper-case initials before lower-case ones, and the other branch's operator is
  // absent.
  EXPECT_EQ(names, (std::vector<std::string>{"Baraka", "Zuberi", "amina", "zawadi"}));
  EXPECT_TRUE(fetchOperators(db_, "none").empty());
}

TEST_F(OperatorsTest, PinMatchesOnlyExactlyAsTyped) {
  Row op = createOperator(db_, clock_, "b1", "Amina", "12ab", "operator");
  // A row with an empty pin_hash checks that an empty PIN, whose hash has 64 characters, never
  // matches it.
  db_.writeDb(
      "INSERT INTO operators (id, branch_id, name, pin_hash) VALUES ('nohash','b1','X','')");
  // Case and trailing spaces matter because the hash is taken of the PIN exactly as typed.
  struct Case {
    std::string id, pin;
    bool matches;
  } cases[] = {{op["id"], "12ab", true},
               {op["id"], "12AB", false},
               {op["id"], "12ab ", false},
               {"missing", "12ab", false},
               {"nohash", "", false}};
  for (const auto& c : cases) {
    auto found = validateOperatorPin(db_, c.id, c.pin);
    EXPECT_EQ(found.has_value(), c.matches) << c.id << " / '" << c.pin << "'";
    if (found) {
      EXPECT_EQ(*found, op);
    }
  }
}

TEST_F(OperatorsTest, UpdateWritesOnlyGivenFieldsAndQueuesTheStoredRow) {
  Row op = createOperator(db_, clock_, "b1", "Amina", "1234", "admin");
  // Designated initializers set just one optional; the others stay nullopt and are not written.
  updateOperator(db_, clock_, op["id"], {.role = "operator"});
  Row stored = *fetchOperator(db_, op["id"]);
  EXPECT_EQ(stored["name"], "Amina");
  EXPECT_EQ(stored["pin_hash"], hashPin("1234"));
  EXPECT_EQ(stored["role"], "operator");

  updateOperator(db_, clock_, op["id"], {.name = "Amina K", .pin = "9999"});
  stored = *fetchOperator(db_, op["id"]);
  EXPECT_EQ(stored["name"], "Amina K");
  EXPECT_EQ(stored["pin_hash"], hashPin("9999"));

  auto entries = queue();
  // One insert plus two updates. Each update queues the stored row, so the first update's payload
  // still has the original hash.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[1]["operation"], "update");
  EXPECT_EQ(payload(entries[1])["pin_hash"], hashPin("1234"));  // unchanged hash still carried
  EXPECT_EQ(payload(entries[2]), stored);

  updateOperator(db_, clock_, "missing", {.name = "Ghost"});
  EXPECT_EQ(queue().size(), 3u);  // nothing to queue for a row that does not exist
}

TEST_F(OperatorsTest, DeleteRemovesTheRowAndQueuesTheIdAlone) {
  Row op = createOperator(db_, clock_, "b1", "Amina", "1234", "admin");
  deleteOperator(db_, clock_, op["id"]);
  EXPECT_EQ(fetchOperator(db_, op["id"]), std::nullopt);
  auto entries = queue();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1]["operation"], "delete");
  EXPECT_EQ(payload(entries[1]), json({{"id", op["id"]}}));
}

TEST_F(OperatorsTest, FailedWriteLeavesNothingOfTheChange) {
  Row op = createOperator(db_, clock_, "b1", "Amina", "1234", "admin");
  // A trigger that aborts any role update makes the role write fail inside the unit, after the
  // name write has already run.
  db_.writeDb(
      "CREATE TRIGGER no_roles BEFORE UPDATE OF role ON operators BEGIN "
      "SELECT RAISE(ABORT, 'roles are frozen'); END");
  EXPECT_THROW(updateOperator(db_, clock_, op["id"], {.name = "Amina K", .role = "operator"}),
               std::exception);
  EXPECT_EQ((*fetchOperator(db_, op["id"]))["name"], "Amina");  // the name went back too
  // Only the create's insert remains queued; the failed update left no entry.
  EXPECT_EQ(queue().size(), 1u);
}

TEST_F(OperatorsTest, PublicRecordHasNoPinHash) {
  Row op = createOperator(db_, clock_, "b1", "Amina", "1234", "admin");
  Row shown = publicOperator(op);
  // publicOperator must drop the hash while keeping the other fields.
  EXPECT_FALSE(shown.contains("pin_hash"));
  EXPECT_EQ(shown["name"], "Amina");
}

}  // namespace
}  // namespace marovi
