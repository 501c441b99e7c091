/*
 * Tests for QueuePusher that run against a fake HTTP transport and a per-test device database.
 * Each test fills `sync_queue`, either through `enqueue` or with raw SQL, and then runs
 * `pushQueue`. It then checks the returned counts, the requests the fake recorded, which entries
 * stay queued, `sales.synced` and `last_synced_at`. By default, `SetUp` installs a handler that
 * takes or refuses a whole body depending on `refused_`; tests that need other answers replace it.
 * `calls()` flattens the recorded requests into one entry per row, so order and content can be
 * checked row by row.
 */
#include "core/sync/push.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <thread>

#include "core/base/ids.h"
#include "core/data/sync_queue.h"
#include "core/testing/fake_device_test.h"
#include "core/testing/fake_http.h"
#include "core/testing/temp_dir.h"

namespace marovi {
namespace {

using testing::FakeClock;
using testing::FakeHttp;
using testing::TempDir;

// A cloud call the fake received: method, table and decoded body.
struct Call {
  std::string method;
  std::string table;
  Json body;
  // The full request URL, kept so tests can look for query parameters such as `on_conflict=id` or
  // an `id=eq.` filter.
  std::string url;
};

class PushTest : public testing::FakeDeviceTest {
 protected:
  // The session is given the fixture's `http_`, whose recorded requests every test reads back.
  CloudSession cloud_{{"http://cloud.test", "anon-key"}, http_, clock_, kv_, settings_};
  // Declared after `cloud_`, so the session it binds to by reference is already constructed.
  QueuePusher pusher_{db_, settings_, cloud_, clock_};
  // Rows the fake cloud refuses, by id.
  std::set<std::string> refused_;

  void SetUp() override {
    // Without a linked session, `pushQueue` sends nothing and returns 0 and 0, as
    // NotLinkedSendsAndWritesNothing checks.
    cloud_.markLinked();
    // Like the cloud, a bulk body is taken or refused whole.
    http_.handle([this](const HttpRequest& request) -> HttpResponse {
      // A single refused row refuses the whole body with 409, which is what makes the pusher fall
      // back to row-by-row sends.
      for (const Json& row : rowsOf(request)) {
        // The `is_object` check is needed because a DELETE yields a null row, and `value` on a
        // non-object would throw.
        if (row.is_object() && refused_.count(row.value("id", ""))) {
          return {409, {}, R"({"message":"refused"})"};
        }
      }
      return {201, {}, ""};
    });
  }

  // The rows of a request body: the elements of a bulk body, or the one object.
  static std::vector<Json> rowsOf(const HttpRequest& request) {
    // DELETE requests carry no body, so an empty body parses as null; it still counts as one row
    // in `calls()`.
    Json body = Json::parse(request.body.empty() ? "null" : request.body);
    return body.is_array() ? body.get<std::vector<Json>>() : std::vector<Json>{body};
  }

  // One call per row sent, in the order sent.
  std::vector<Call> calls() const {
    std::vector<Call> out;
    for (const auto& request : http_.requests()) {
      // The offset 9 is the length of "/rest/v1/", so ".../rest/v1/batches?on_conflict=id" gives
      // the table "batches" once the query is cut off.
      auto path = request.url.substr(request.url.find("/rest/v1/") + 9);
      for (Json& row : rowsOf(request)) {
        out.push_back(
            {request.method, path.substr(0, path.find('?')), std::move(row), request.url});
      }
    }
    return out;
  }

  // Queues upserts of batches "b0", "b1", ... with the given columns besides the id.
  void queueBatches(int count, const Json& columns = {{"quantity", 1}}) {
    db_.runUnit([&] {
      for (int i = 0; i < count; ++i) {
        Json payload = columns;
        payload["id"] = "b" + std::to_string(i);
        // Rows are queued in order b0, b1, ..., so a test can predict how they split into bodies.
        enqueue(db_, clock_, "batches", payload["id"], "upsert", payload);
      }
    });
  }

  std::int64_t queued() {
    // Counts every entry left in the queue, whatever its table or operation.
    return db_.queryDb("SELECT COUNT(*) AS n FROM sync_queue").front()["n"].get<std::int64_t>();
  }
};

TEST_F(PushTest, NotLinkedSendsAndWritesNothing) {
  cloud_.markUnlinked();
  enqueue(db_, clock_, "sales", "s1", "insert", {{"id", "s1"}});
  // Raw SQL is used so the payload can be undecodable; `enqueue` takes JSON. Even this entry must
  // stay queued while the session is unlinked.
  db_.writeDb(
      "INSERT INTO sync_queue (id, table_name, row_id, operation, payload, created_at) "
      "VALUES ('bad', 'sales', 's2', 'insert', '{not json', '2025-01-01T00:00:00.000Z')");
  PushResult result = pusher_.pushQueue();
  EXPECT_EQ(result.uploaded, 0);
  EXPECT_EQ(result.failed, 0);
  EXPECT_EQ(http_.requests().size(), 0u);
  EXPECT_EQ(queued(), 2);
  EXPECT_FALSE(settings_.getSetting("last_synced_at"));
}

TEST_F(PushTest, ASaleGoesAsBatchesThenLinesThenTheSaleAndIsMarkedSynced) {
  db_.writeDb("INSERT INTO sales (id, synced) VALUES ('s1', 0)");
  enqueue(db_, clock_, "batches", "b1", "upsert", {{"id", "b1"}, {"quantity", 9}, {"sync_version", 2}});
  enqueue(db_, clock_, "sale_items", "i1", "insert", {{"id", "i1"}, {"sale_id", "s1"}});
  enqueue(db_, clock_, "batches", "b2", "upsert", {{"id", "b2"}, {"quantity", 4}, {"sync_version", 3}});
  enqueue(db_, clock_, "sale_items", "i2", "insert", {{"id", "i2"}, {"sale_id", "s1"}});
  enqueue(db_, clock_, "sales", "s1", "insert", {{"id", "s1"}, {"total", 10}});

  PushResult result = pusher_.pushQueue();
  EXPECT_EQ(result.uploaded, 5);
  EXPECT_EQ(result.failed, 0);
  std::vector<std::string> order;
  for (const auto& call : calls())
    order.push_back(call.table + "/" + call.body["id"].get<std::string>());
  // Batches go first because their group's first entry comes first; sale lines come before the
  // sale even though i1 was queued before b2.
  EXPECT_EQ(order, (std::vector<std::string>{"batches/b1", "batches/b2", "sale_items/i1",
                                             "sale_items/i2", "sales/s1"}));
  for (const auto& call : calls()) {
    EXPECT_EQ(call.method, "POST");
    // Inserts are sent as POSTs that upsert on the id.
    EXPECT_NE(call.url.find("on_conflict=id"), std::string::npos);
  }
  EXPECT_EQ(queued(), 0);
  EXPECT_EQ(db_.queryDb("SELECT synced FROM sales WHERE id = 's1'").front()["synced"], 1);
  // The time comes from the fake clock, so the stored value can be compared exactly.
  EXPECT_EQ(settings_.getText("last_synced_at"), isoFromEpochMs(clock_.nowMs()));
}

TEST_F(PushTest, RowsWithSeveralEntriesSendOnlyTheirNewestColumnsOnce) {
  // Two updates of one batch in one group.
  enqueue(db_, clock_, "batches", "b1", "update", {{"id", "b1"}, {"quantity", 5}});
  // Both updates fall in one (batches, update) group; only quantity 3 may reach the cloud.
  enqueue(db_, clock_, "batches", "b1", "update", {{"id", "b1"}, {"quantity", 3}});
  // An insert, then (in another group, opened earlier by b0) a later upsert of one batch.
  enqueue(db_, clock_, "batches", "b0", "upsert", {{"id", "b0"}, {"quantity", 1}});
  enqueue(db_, clock_, "batches", "b2", "insert",
          {{"id", "b2"}, {"quantity", 10}, {"batch_number", "L1"}, {"sync_version", 1}});
  // The insert and the later upsert of b2 fold into one row. Quantity and sync_version come from
  // the upsert; batch_number survives from the insert.
  enqueue(db_, clock_, "batches", "b2", "upsert", {{"id", "b2"}, {"quantity", 7}, {"sync_version", 2}});

  PushResult result = pusher_.pushQueue();
  EXPECT_EQ(result.uploaded, 3);
  EXPECT_EQ(queued(), 0);
  std::map<std::string, std::vector<Json>> sent;
  for (const auto& call : calls()) sent[call.body["id"]].push_back(call.body);
  ASSERT_EQ(sent["b1"].size(), 1u);
  EXPECT_EQ(sent["b1"][0]["quantity"], 3);
  ASSERT_EQ(sent["b2"].size(), 1u);
  EXPECT_EQ(sent["b2"][0]["quantity"], 7);
  EXPECT_EQ(sent["b2"][0]["sync_version"], 2);
  EXPECT_EQ(sent["b2"][0]["batch_number"], "L1");  // a column only the older payload named
}

TEST_F(PushTest, ARefusedEntryStaysAndGoesInALaterPush) {
  db_.writeDb("INSERT INTO sales (id, synced) VALUES ('s1', 0)");
  enqueue(db_, clock_, "sale_items", "i1", "insert", {{"id", "i1"}, {"sale_id", "s1"}});
  enqueue(db_, clock_, "sales", "s1", "insert", {{"id", "s1"}});
  // Both rows are refused, so both entries must stay queued and the sale must stay unsynced.
  refused_ = {"i1", "s1"};

  PushResult first = pusher_.pushQueue();
  EXPECT_EQ(first.uploaded, 0);
  EXPECT_EQ(first.failed, 2);
  EXPECT_EQ(queued(), 2);
  EXPECT_FALSE(settings_.getSetting("last_synced_at"));
  EXPECT_EQ(db_.queryDb("SELECT synced FROM sales").front()["synced"], 0);

  // Clearing the set makes the fake accept everything, so the retry delivers both entries and
  // marks the sale synced.
  refused_ = {};
  PushResult second = pusher_.pushQueue();
  EXPECT_EQ(second.uploaded, 2);
  EXPECT_EQ(queued(), 0);
  EXPECT_EQ(db_.queryDb("SELECT synced FROM sales").front()["synced"], 1);
}

TEST_F(PushTest, DeletesGoAsOneCallPerGroup) {
  enqueue(db_, clock_, "operators", "o1", "delete", {{"id", "o1"}});
  enqueue(db_, clock_, "operators", "o2", "delete", {{"id", "o2"}});
  PushResult result = pusher_.pushQueue();
  EXPECT_EQ(result.uploaded, 2);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].method, "DELETE");
  // The URL-encoded form of in.("o1","o2"): %28 and %29 are the brackets, %22 the quotes, %2C the
  // comma.
  EXPECT_NE(calls()[0].url.find("id=in.%28%22o1%22%2C%22o2%22%29"), std::string::npos)
      << calls()[0].url;
  EXPECT_EQ(queued(), 0);
}

TEST_F(PushTest, EachRowEndsAsItsNewestEntrySays) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> entries;  // row id, operation
    std::vector<std::string> sent;                             // method and row ids per request
  };
  // In "a delete group opened earlier", y opens the delete group, so x's delete joins it and x's
  // insert and update are never sent. In "written, deleted, written again", only x's update is
  // sent, after z's insert group.
  const std::vector<Case> cases = {
      {"created then deleted", {{"x", "insert"}, {"x", "delete"}}, {"DELETE x"}},
      {"a delete group opened earlier",
       {{"y", "delete"}, {"x", "insert"}, {"x", "update"}, {"x", "delete"}},
       {"DELETE y,x"}},
      {"deleted then written again", {{"x", "delete"}, {"x", "insert"}}, {"POST x"}},
      {"written, deleted, written again",
       {{"z", "insert"}, {"x", "insert"}, {"x", "delete"}, {"x", "update"}},
       {"POST z", "POST x"}},
  };
  for (const Case& c : cases) {
    // A fresh database per case starts with an empty queue. `cloud_` and `http_` are shared, so
    // only requests recorded after `before` belong to this case.
    TempDir dir;
    LocalDb db(dir.path());
    SettingsStore settings(db);
    QueuePusher pusher(db, settings, cloud_, clock_);
    for (const auto& [rowId, operation] : c.entries) {
      enqueue(db, clock_, "operators", rowId, operation,
              operation == "delete" ? Json{{"id", rowId}}
                                    : Json{{"id", rowId}, {"name", operation + " " + rowId}});
    }
    std::size_t before = http_.requests().size();
    EXPECT_EQ(pusher.pushQueue().failed, 0) << c.name;
    std::vector<std::string> sent;
    auto requests = http_.requests();
    for (std::size_t i = before; i < requests.size(); ++i) {
      std::string ids;
      if (requests[i].method == "DELETE") {
        for (const auto& [rowId, operation] : c.entries) {
          // A DELETE names its rows only in the URL, each id wrapped in encoded quotes (%22); the
          // `ids.find` check keeps each id from being listed twice.
          bool named = requests[i].url.find("%22" + rowId + "%22") != std::string::npos;
          if (named && ids.find(rowId) == std::string::npos)
            ids += (ids.empty() ? "" : ",") + rowId;
        }
      } else {
        for (const Json& row : rowsOf(requests[i])) {
          std::string id = row["id"];
          ids += (ids.empty() ? "" : ",") + id;
          std::string newest;
          for (const auto& [rowId, operation] : c.entries) {
            if (rowId == id) newest = operation;
          }
          // Each written row's name must come from its newest entry, e.g. "update x", which proves
          // that older payloads lost.
          EXPECT_EQ(row["name"], newest + " " + id) << c.name;
        }
      }
      sent.push_back(requests[i].method + " " + ids);
    }
    EXPECT_EQ(sent, c.sent) << c.name;
    EXPECT_TRUE(db.queryDb("SELECT id FROM sync_queue").empty()) << c.name;
  }
}

TEST_F(PushTest, ManyDeletesGoInRequestsOfBoundedLength) {
  std::vector<std::string> ids;
  db_.runUnit([&] {
    for (int i = 0; i < 500; ++i) {
      ids.push_back(newId());
      // Five hundred ids cannot fit into one URL of kMaxDeleteUrlBytes, so the deletes must be
      // split into several requests.
      enqueue(db_, clock_, "expenses", ids.back(), "delete", {{"id", ids.back()}});
    }
  });
  PushResult result = pusher_.pushQueue();
  EXPECT_EQ(result.uploaded, 500);
  EXPECT_EQ(queued(), 0);
  auto requests = http_.requests();
  EXPECT_GT(requests.size(), 1u);
  for (const auto& request : requests) {
    EXPECT_EQ(request.method, "DELETE");
    EXPECT_LE(request.url.size(), kMaxDeleteUrlBytes);
  }
  for (const auto& id : ids) {
    int naming = 0;
    for (const auto& request : requests) naming += request.url.find(id) != std::string::npos;
    // Each id must appear in exactly one request: none is lost or sent twice across the split.
    EXPECT_EQ(naming, 1) << id;
  }
}

TEST_F(PushTest, UnknownOperationFailsOnEveryPushAndUndecodablePayloadIsDropped) {
  enqueue(db_, clock_, "products", "p1", "merge", {{"id", "p1"}});
  db_.writeDb(
      "INSERT INTO sync_queue (id, table_name, row_id, operation, payload, created_at) "
      "VALUES ('bad', 'sales', 's2', 'insert', '{not json', '2025-01-01T00:00:00.000Z')");
  for (int push = 0; push < 2; ++push) {
    PushResult result = pusher_.pushQueue();
    EXPECT_EQ(result.uploaded, 0);
    // Only the "merge" entry counts as failed on both pushes; the undecodable entry is dropped on
    // the first push without being counted.
    EXPECT_EQ(result.failed, 1);
  }
  EXPECT_EQ(http_.requests().size(), 0u);
  auto left = db_.queryDb("SELECT operation FROM sync_queue");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0]["operation"], "merge");
}

// A patch sets only its columns on the row it names, folded per row; a failed patch stays queued.
TEST_F(PushTest, PatchesUpdateOnlyTheirColumnsOfTheNamedRow) {
  // Patch payloads carry no id; the row comes from the entry's row id.
  enqueue(db_, clock_, "notifications", "n1", "patch", {{"read", true}});
  enqueue(db_, clock_, "notifications", "n1", "patch", {{"title", "Seen"}});
  enqueue(db_, clock_, "notifications", "n2", "patch", {{"read", true}});
  refused_ = {};
  // This handler replaces the one from SetUp: n2's patch gets a 403 and everything else a 204.
  http_.handle([](const HttpRequest& request) -> HttpResponse {
    if (request.url.find("id=eq.n2") != std::string::npos) return {403, {}, R"({"message":"no"})"};
    return {204, {}, ""};
  });
  PushResult result = pusher_.pushQueue();
  EXPECT_EQ(result.uploaded, 2);
  EXPECT_EQ(result.failed, 1);
  auto sent = calls();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].method, "PATCH");
  EXPECT_EQ(sent[0].table, "notifications");
  EXPECT_NE(sent[0].url.find("id=eq.n1"), std::string::npos);
  // Two patches of n1 fold into one body with both columns.
  EXPECT_EQ(sent[0].body, Json({{"read", true}, {"title", "Seen"}}));
  auto left = db_.queryDb("SELECT row_id FROM sync_queue");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0]["row_id"], "n2");
}

TEST_F(PushTest, TwoPushesNeverOverlapAndSendEachEntryOnce) {
  // 2 × 500 + 100 = 1100 rows, which gives bodies of 500, 500 and 100.
  const int rows = 2 * kPushChunkRows + 100;  // three bodies per push
  queueBatches(rows);
  std::atomic<int> inFlight{0}, mostInFlight{0};
  http_.handle([&](const HttpRequest&) -> HttpResponse {
    int now = ++inFlight;
    // Rows are sent one request at a time within a push, so a value above 1 can only come from two
    // pushes overlapping.
    mostInFlight = std::max(mostInFlight.load(), now);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // widens any overlap
    --inFlight;
    return {201, {}, ""};
  });
  PushResult a, b;
  std::thread first([&] { a = pusher_.pushQueue(); });
  std::thread second([&] { b = pusher_.pushQueue(); });
  first.join();
  second.join();
  EXPECT_EQ(mostInFlight, 1);
  // The second push waits, then reads the queue afresh, so no row is sent by both pushes.
  EXPECT_EQ(a.uploaded + b.uploaded, rows);
  EXPECT_EQ(calls().size(), static_cast<std::size_t>(rows));
  EXPECT_EQ(queued(), 0);
}

TEST_F(PushTest, RowsGoInBodiesOfOneColumnSetAndBoundedSize) {
  // Two rows naming one more column than the others, queued before and after them.
  auto queueWithBatchNumber = [&](const char* id) {
    enqueue(db_, clock_, "batches", id, "upsert", {{"id", id}, {"quantity", 2}, {"batch_number", "L"}});
  };
  queueWithBatchNumber("x1");
  // 1001 batches naming only quantity, placed between the two rows that also name batch_number.
  queueBatches(2 * kPushChunkRows + 1);
  queueWithBatchNumber("x2");

  PushResult result = pusher_.pushQueue();
  EXPECT_EQ(result.uploaded, static_cast<int>(2 * kPushChunkRows + 3));
  EXPECT_EQ(queued(), 0);
  std::vector<std::size_t> sizes;
  for (const auto& request : http_.requests()) {
    auto rows = rowsOf(request);
    sizes.push_back(rows.size());
    for (const auto& row : rows) {
      EXPECT_EQ(row.size(), rows.front().size()) << row.dump();
      EXPECT_EQ(row.contains("batch_number"), rows.front().contains("batch_number"));
    }
  }
  // x1 and x2 share a column set and go together first. The other 1001 rows go as 500, 500 and 1.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{2, kPushChunkRows, kPushChunkRows, 1}));
}

TEST_F(PushTest, ARefusedBodyGoesRowByRowAndOnlyTheRefusedRowStays) {
  db_.runUnit([&] {
    for (const char* id : {"s1", "s2", "s3", "s4"}) {
      db_.writeDb("INSERT INTO sales (id, synced) VALUES (?, 0)", {id});
      enqueue(db_, clock_, "sales", id, "insert", {{"id", id}, {"total", 10}});
    }
    // The update folds into s3's insert, so the first body holds four rows and s3 leaves or stays
    // with both of its entries.
    enqueue(db_, clock_, "sales", "s3", "update", {{"id", "s3"}, {"total", 12}});
  });
  refused_ = {"s3"};

  PushResult result = pusher_.pushQueue();
  EXPECT_EQ(result.uploaded, 3);
  EXPECT_EQ(result.failed, 1);
  // One refused body of four, then four single-row requests.
  EXPECT_EQ(http_.requests().size(), 5u);  // the refused body, then each row
  auto left = db_.queryDb("SELECT row_id FROM sync_queue");
  ASSERT_EQ(left.size(), 2u);  // both entries of the refused row
  EXPECT_EQ(left[0]["row_id"], "s3");
  EXPECT_EQ(left[1]["row_id"], "s3");
  auto synced = db_.queryDb("SELECT id FROM sales WHERE synced = 1 ORDER BY id");
  ASSERT_EQ(synced.size(), 3u);
  EXPECT_EQ(synced[0]["id"], "s1");
  EXPECT_EQ(synced[2]["id"], "s4");
}

TEST_F(PushTest, ABodyWithoutAnAnswerStaysQueuedWithoutRowByRowTries) {
  queueBatches(3);
  // The offline transport gives no answer at all, unlike a refusal, so the body is not retried row
  // by row.
  http_.offline();
  PushResult result = pusher_.pushQueue();
  EXPECT_EQ(result.uploaded, 0);
  EXPECT_EQ(result.failed, 3);
  EXPECT_EQ(http_.requests().size(), 1u);
  EXPECT_EQ(queued(), 3);
}

}  // namespace
}  // namespace marovi
