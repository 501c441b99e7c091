// InjectedFault — makes the Nth write to chosen tables of a test database fail with "injected
// fault", so a test can show that a unit leaves nothing behind whichever of its writes fails.
// Triggers count every INSERT and UPDATE on the tables; `failAt(0)` lets every write pass.
#pragma once

#include <initializer_list>
#include <string>

#include "core/data/local_db.h"

namespace marovi::testing {

class InjectedFault {
 public:
  InjectedFault(LocalDb& db, std::initializer_list<const char*> tables) : db_(db) {
    db_.writeDb("CREATE TABLE fault (written INTEGER, fail_at INTEGER)");
    db_.writeDb("INSERT INTO fault VALUES (0, 0)");
    for (const char* table : tables) {
      for (const char* event : {"INSERT", "UPDATE"}) {
        db_.writeDb(std::string("CREATE TRIGGER fault_") + table + "_" + event + " AFTER " +
                    event + " ON " + table +
                    " BEGIN UPDATE fault SET written = written + 1; SELECT RAISE(ABORT, "
                    "'injected fault') FROM fault WHERE written = fail_at; END");
      }
    }
  }

  // Counts writes from 0 again; the nth one from now fails.
  void failAt(int nth) { db_.writeDb("UPDATE fault SET written = 0, fail_at = ?", {nth}); }

 private:
  LocalDb& db_;
};

}  // namespace marovi::testing
