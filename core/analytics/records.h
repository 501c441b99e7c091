// Records — the stored sales with their receipts, and the branch's audit trail, as the records
// screen reads them. Only reads; never fails (a failed read gives no rows).
//
// Sales are read a page at a time, newest first, so the list opens at once however many sales the
// device holds; the filters run in the database over every sale:
// - search: a sale is kept when its receipt number ("N/A" without a receipt), its operator's name
//   or the product name of any of its items ("Unknown Product" when the item's batch or product
//   is gone) contains the text, ignoring the case of ASCII letters;
// - date (YYYY-MM-DD): a sale is kept when its `created_at` begins with it (a UTC date).
// Empty texts do not filter. Thread-safe, as LocalDb is.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "core/data/local_db.h"

namespace marovi {

inline constexpr std::int64_t kAuditEntryLimit = 500;
// Sales per page when the caller names no size.
inline constexpr std::int64_t kReceiptPageSize = 100;

struct ReceiptFilter {
  std::string search;
  std::string date;
};

// {total: how many sales the filter keeps, entries: the `limit` of them from `offset`}. An entry
// is {id (the receipt's, or null), sale_id, receipt_number, created_at, total, tax, discount,
// tender, change_due, payment_method, operator_name (or null), items: [{product_name, quantity,
// unit_price}] in stored order}; one query reads the page's sales with their items.
nlohmann::json receiptPage(LocalDb& db, const ReceiptFilter& filter, std::int64_t offset,
                           std::int64_t limit);

// The 500 newest `activity_log` rows, newest first: {id, action, entity_type, created_at, synced,
// actor, detail}. `actor` is the first that is not empty of the name of the entry's operator, the
// entry's own `actor` and the `operator_name` of its detail; null when all are. `detail` is the
// decoded object, an empty one when the stored text is missing or not a JSON object.
Rows auditEntries(LocalDb& db);

}  // namespace marovi
