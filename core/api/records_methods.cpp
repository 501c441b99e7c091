/*
 * Registers the receipt list, open to operators with the receipt permission, and the audit list,
 * open to administrators only. Receipts take an optional search text and date, both empty when
 * absent, an offset that starts at 0, and a limit that defaults to kReceiptPageSize.
 */
#include "core/analytics/records.h"
#include "core/api/methods.h"

namespace marovi {

void registerRecordsMethods(Api& api, LocalDb& db) {
  api.add("records.receipts", Access::to(Permission::canViewReceipts), [&db](const Args& a) {
    ReceiptFilter filter{a.optionalText("search").value_or(""), a.optionalText("date").value_or("")};
    return receiptPage(db, filter, a.optionalInteger("offset").value_or(0),
                       a.optionalInteger("limit").value_or(kReceiptPageSize));
  });
  api.add("records.audit", Access::admin(), [&db](const Args&) -> Json { return auditEntries(db); });
}

}  // namespace marovi
