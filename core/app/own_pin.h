// OwnPin — an operator changing their own PIN on the settings screen. The checks run in this
// order and each failure throws marovi::Error (InvalidInput) with its text, changing nothing:
//   the new PIN has fewer than 4 characters  -> "PIN must be at least 4 digits"
//   it differs from the confirmation         -> "PINs do not match"
//   the current PIN is not the stored one    -> "Current PIN is incorrect"
// Then the new PIN is stored and queued as `updateOperator` does (its write error is thrown).
// Thread-safe, as LocalDb is.
#pragma once

#include <string>

#include "core/base/clock.h"
#include "core/data/local_db.h"

namespace marovi {

void changeOwnPin(LocalDb& db, Clock& clock, const std::string& operatorId,
                  const std::string& currentPin, const std::string& newPin,
                  const std::string& confirmPin);

}  // namespace marovi
