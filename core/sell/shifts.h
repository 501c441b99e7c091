// Shifts — periods of work at the counter of a branch, one row each of `shifts`: opened by any
// signed-in operator, closed with the cash counted in the drawer. At most one shift of a branch
// is open (the active one); closed shifts form the history.
//
// The expected cash of a shift is the sum of the totals of the branch's cash sales made from its
// opening up to now (for the active shift) or up to its closing (stored when it closes).
//
// Opening and closing each write the row and queue its "upsert" for the cloud as one unit of the
// local database; a failed write throws the database's message and leaves nothing behind. Reads
// never fail: a failed read gives no shifts. Thread-safe, as LocalDb is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/base/clock.h"
#include "core/data/local_db.h"

namespace marovi {

// A shift record is its row plus `operator_name` (the opener's name, "Unknown" when the operator
// is gone).

// The branch's open shift opened most recently, with its expected cash computed up to now;
// none when every shift is closed.
std::optional<Row> activeShift(LocalDb& db, Clock& clock, const std::string& branchId);

// The branch's closed shifts, newest opening first.
Rows shiftHistory(LocalDb& db, const std::string& branchId);

// Sum of the totals of the branch's cash sales created from `fromIso` to `toIso`, both included.
double cashTakings(LocalDb& db, const std::string& branchId, const std::string& fromIso,
                   const std::string& toIso);

// Opens a shift of the branch for the operator (expected cash 0) and queues it; when a shift is
// already open, writes nothing and gives that one.
Row openShift(LocalDb& db, Clock& clock, const std::string& branchId,
              const std::string& operatorId);

// Closes the branch's active shift: closing time now, the counted cash, the expected cash up to
// now; queues the whole row. The shift keeps its opener. None when no shift is open.
std::optional<Row> closeShift(LocalDb& db, Clock& clock, const std::string& branchId,
                              double countedCash);

}  // namespace marovi
