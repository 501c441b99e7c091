/*
 * Applies a stock adjustment (add, remove or set) to one batch. It maps the mode to and from text
 * and computes the new quantity with a pure rule. adjustBatch reads the stored quantity, writes
 * the change through the catalogue's setBatchQuantity, and records an activity_log entry, all
 * inside one runUnit call.
 */
#include "core/stock/stock_adjustment.h"

#include "core/base/error.h"
#include "core/base/ids.h"
#include "core/base/text.h"
#include "core/stock/catalogue.h"

namespace marovi {
namespace {

// Returns null for an absent or non-object record, and for a missing member.
nlohmann::json memberOrNull(const std::optional<nlohmann::json>& record, const char* name) {
  if (!record || !record->is_object()) return nullptr;
  return record->value(name, nlohmann::json());
}

}  // namespace

// Any text other than the three mode words gives no mode.
std::optional<AdjustMode> adjustModeFromText(std::string_view text) {
  if (text == "add") return AdjustMode::Add;
  if (text == "remove") return AdjustMode::Remove;
  if (text == "set") return AdjustMode::Set;
  return std::nullopt;
}

std::string_view adjustModeText(AdjustMode mode) {
  switch (mode) {
    case AdjustMode::Add:
      return "add";
    case AdjustMode::Remove:
      return "remove";
    case AdjustMode::Set:
      return "set";
  }
  // Reached only for a value outside the three enumerators.
  return "add";
}

// Returns no value when nothing would change. A negative amount, or a zero amount for add or
// remove, gives none. Setting the current value gives none. Remove stops at 0: current 5, remove 8
// gives max(-3, 0) = 0.
std::optional<std::int64_t> adjustedQuantity(std::int64_t current, AdjustMode mode,
                                             std::int64_t amount) {
  if (amount < 0) return std::nullopt;
  switch (mode) {
    case AdjustMode::Add:
      return amount > 0 ? std::optional(current + amount) : std::nullopt;
    case AdjustMode::Remove:
      return amount > 0 ? std::optional(std::max<std::int64_t>(current - amount, 0))
                        : std::nullopt;
    case AdjustMode::Set:
      return amount != current ? std::optional(amount) : std::nullopt;
  }
  return std::nullopt;
}

AdjustmentResult adjustBatch(LocalDb& db, Clock& clock, const std::string& branchId,
                             const Adjustment& adjustment,
                             const std::optional<nlohmann::json>& operatorRecord) {
  AdjustmentResult result;
  db.runUnit([&] {
    // The stored quantity, read inside the unit, so a sale that landed since the screen loaded
    // is not undone by the adjustment.
    Rows batch = db.queryDb("SELECT product_id, quantity FROM batches WHERE id = ?",
                            {adjustment.batchId});
    // Thrown before any write, so an unknown batch leaves nothing behind.
    if (batch.empty()) throw Error("Batch not found.", ErrorKind::NotFound);
    const nlohmann::json& stored = batch.front()["quantity"];
    // A null or non-numeric stored quantity counts as 0.
    result.oldQuantity = stored.is_number() ? stored.get<std::int64_t>() : 0;
    auto newQuantity = adjustedQuantity(result.oldQuantity, adjustment.mode, adjustment.amount);
    if (!newQuantity) {
      throw Error("This adjustment does not change the stock.", ErrorKind::InvalidInput);
    }
    result.newQuantity = *newQuantity;
    // branchId goes to setBatchQuantity, which puts it in the queued payload's branch_id.
    setBatchQuantity(db, clock, adjustment.batchId, result.newQuantity, branchId);

    const nlohmann::json productId = batch.front()["product_id"];
    Rows product = db.queryDb("SELECT generic_name FROM products WHERE id = ?", {productId});
    // The reason is trimmed, and a blank one is logged as null.
    std::string reason = trimmed(adjustment.reason.value_or(""));
    // ordered_json keeps these keys in the written order when dumped.
    nlohmann::ordered_json detail = {
        {"product_id", productId},
        {"product_name", product.empty() ? nlohmann::json() : product.front()["generic_name"]},
        {"operator_id", memberOrNull(operatorRecord, "id")},
        {"operator_name", memberOrNull(operatorRecord, "name")},
        {"mode", adjustModeText(adjustment.mode)},
        {"amount", adjustment.amount},
        {"old_quantity", result.oldQuantity},
        {"new_quantity", result.newQuantity},
        {"reason", reason.empty() ? nlohmann::json() : nlohmann::json(reason)}};
    // The log entry is written in the same unit as the quantity change, stamped with the same
    // clock.
    db.writeDb(
        "INSERT INTO activity_log (id, branch_id, action, entity_type, entity_id, detail, "
        "created_at) VALUES (?, ?, 'stock_adjustment', 'batch', ?, ?, ?)",
        {newId(), branchId, adjustment.batchId, detail.dump(), isoFromEpochMs(clock.nowMs())});
  });
  return result;
}

}  // namespace marovi
