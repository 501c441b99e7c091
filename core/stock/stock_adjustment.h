// Stock adjustment — corrects the quantity of one batch outside a sale (damaged or expired goods
// taken out, a count corrected, stock put back) and records it in the audit trail. This module
// owns the `activity_log` entries it writes: action "stock_adjustment", entity "batch", and a
// compact JSON detail {product_id, product_name, operator_id, operator_name, mode, amount,
// old_quantity, new_quantity, reason} in that key order. Audit entries stay on the device: they
// are never queued and keep `synced` 0.
//
// The batch write, its queue entry and the audit entry are one unit of the local database: all
// are written or none is. Thread-safe, as LocalDb is; the quantity rule is a pure function.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/base/clock.h"
#include "core/data/local_db.h"

namespace marovi {

enum class AdjustMode { Add, Remove, Set };

// "add", "remove" or "set"; none for any other text.
std::optional<AdjustMode> adjustModeFromText(std::string_view text);
std::string_view adjustModeText(AdjustMode mode);

// The batch's new quantity, or none when the adjustment is not valid: a negative amount, an
// amount of 0 to add or remove, or a count equal to the current quantity. Removing never goes
// below 0.
std::optional<std::int64_t> adjustedQuantity(std::int64_t current, AdjustMode mode,
                                             std::int64_t amount);

struct Adjustment {
  std::string batchId;
  AdjustMode mode = AdjustMode::Add;
  std::int64_t amount = 0;
  std::optional<std::string> reason = std::nullopt;  // trimmed; empty is stored as null
};

struct AdjustmentResult {
  std::int64_t oldQuantity = 0;
  std::int64_t newQuantity = 0;
};

// Applies the adjustment to the batch's stored quantity, queues the batch (as setBatchQuantity
// does) and writes the audit entry for the branch, naming `operatorRecord` ({id, name}; none when
// nobody is signed in). Throws InvalidInput for an adjustment that is not valid, NotFound for an
// unknown batch, the database's message when a write fails (nothing then stays).
AdjustmentResult adjustBatch(LocalDb& db, Clock& clock, const std::string& branchId,
                             const Adjustment& adjustment,
                             const std::optional<nlohmann::json>& operatorRecord);

}  // namespace marovi
