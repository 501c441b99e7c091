#include "core/analytics/records.h"

#include <algorithm>
#include <cctype>

namespace marovi {
namespace {

using Json = nlohmann::json;

// SQLite's lower() folds ASCII letters only; the search text is folded the same way.
std::string asciiLower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The sales the filter keeps, as a WHERE clause over `sales s` alone (so that counting and paging
// them joins nothing), and the values of its parameters in order.
struct SaleCondition {
  std::string sql;
  Params params;
};

SaleCondition saleCondition(const ReceiptFilter& filter) {
  SaleCondition condition{"WHERE 1", {}};
  if (!filter.search.empty()) {
    // One set of the ids of the matching sales, each part read through its own table once, so
    // that a search costs a pass over the receipts rather than lookups for every sale.
    std::string needle = asciiLower(filter.search);
    std::string matching =
        "SELECT sale_id FROM receipts WHERE instr(lower(receipt_number), ?)"
        " UNION ALL SELECT id FROM sales WHERE operator_id IN ("
        "SELECT id FROM operators WHERE instr(lower(name), ?))"
        " UNION ALL SELECT si.sale_id FROM sale_items si WHERE si.batch_id IN ("
        "SELECT b.id FROM batches b JOIN products p ON p.id = b.product_id"
        " WHERE instr(lower(p.generic_name), ?))";
    condition.params.insert(condition.params.end(), {needle, needle, needle});
    // The texts shown in place of a missing receipt or product match as well.
    if (std::string("n/a").find(needle) != std::string::npos) {
      matching += " UNION ALL SELECT id FROM sales x WHERE NOT EXISTS ("
                  "SELECT 1 FROM receipts rr WHERE rr.sale_id = x.id)";
    }
    if (std::string("unknown product").find(needle) != std::string::npos) {
      matching += " UNION ALL SELECT si.sale_id FROM sale_items si"
                  " LEFT JOIN batches b ON b.id = si.batch_id"
                  " LEFT JOIN products p ON p.id = b.product_id WHERE p.id IS NULL";
    }
    condition.sql += " AND s.id IN (" + matching + ")";
  }
  if (!filter.date.empty()) {
    // Stored times are ASCII, so every text that begins with the date sorts below date + DEL.
    condition.sql += " AND s.created_at >= ? AND s.created_at < ?";
    condition.params.insert(condition.params.end(), {filter.date, filter.date + "\x7f"});
  }
  return condition;
}

Json entryOf(const Row& row) {
  return {{"id", row["receipt_id"]},
          {"sale_id", row["sale_id"]},
          {"receipt_number", row["receipt_number"]},
          {"created_at", row["created_at"]},
          {"total", row["total"]},
          {"tax", row["tax"]},
          {"discount", row["discount"]},
          {"tender", row["tender"]},
          {"change_due", row["change_due"]},
          {"payment_method", row["payment_method"]},
          {"operator_name", row["operator_name"]},
          {"items", Json::array()}};
}

Json decodedDetail(const Json& stored) {
  if (!stored.is_string()) return Json::object();
  Json detail = Json::parse(stored.get<std::string>(), nullptr, false);
  return detail.is_object() ? detail : Json::object();
}

}  // namespace

Json receiptPage(LocalDb& db, const ReceiptFilter& filter, std::int64_t offset,
                 std::int64_t limit) {
  SaleCondition condition = saleCondition(filter);
  offset = std::max<std::int64_t>(offset, 0);
  limit = std::max<std::int64_t>(limit, 0);
  // A search finds its sales by a pass over the receipts and items; it runs once, into a list
  // that the count and the page both read. Without one, each reads the sales through their own
  // indexes, which is cheaper than listing every sale.
  const bool searching = !filter.search.empty();
  const std::string source = searching ? "matched s" : "sales s " + condition.sql;
  // The condition's values go where it stands: in the list, or in the page and again in the count.
  Params params = condition.params;
  params.insert(params.end(), {limit, offset});
  if (!searching) params.insert(params.end(), condition.params.begin(), condition.params.end());
  Rows rows = db.queryDb(
      std::string("WITH ") +
          (searching ? "matched AS MATERIALIZED (SELECT s.id, s.created_at FROM sales s " +
                           condition.sql + "), "
                     : "") +
          // The page is chosen from the sales alone; receipts, operators and items are joined to
          // its rows only, however deep the page lies. CROSS JOIN keeps the page the outer loop:
          // the planner cannot see from a bound LIMIT that it is small.
          "page AS (SELECT s.id FROM " + source +
          " ORDER BY s.created_at DESC, s.id DESC LIMIT ? OFFSET ?)"
          " SELECT (SELECT COUNT(*) FROM " + source + ") AS matched_total,"
          " s.id AS sale_id, r.id AS receipt_id,"
          " COALESCE(r.receipt_number, 'N/A') AS receipt_number, s.created_at, s.total, s.tax,"
          " s.discount, s.tender, s.change_due, s.payment_method, o.name AS operator_name,"
          " si.id AS item_id, si.quantity, si.unit_price,"
          " COALESCE(p.generic_name, 'Unknown Product') AS product_name"
          " FROM page CROSS JOIN sales s ON s.id = page.id"
          // The sale's receipt: the first one written, should a sale ever have more.
          " LEFT JOIN receipts r ON r.rowid = (SELECT rr.rowid FROM receipts rr"
          " WHERE rr.sale_id = s.id ORDER BY rr.rowid LIMIT 1)"
          " LEFT JOIN operators o ON o.id = s.operator_id"
          " LEFT JOIN sale_items si ON si.sale_id = s.id"
          " LEFT JOIN batches b ON b.id = si.batch_id LEFT JOIN products p ON p.id = b.product_id"
          " ORDER BY s.created_at DESC, s.id DESC, si.rowid",
      params);

  Json total = 0;
  if (!rows.empty()) {
    total = rows.front()["matched_total"];
  } else if (offset > 0) {
    // A page past the end: the count alone.
    Rows counted = db.queryDb("SELECT COUNT(*) AS total FROM sales s " + condition.sql,
                              condition.params);
    if (!counted.empty()) total = counted.front()["total"];
  }

  Json entries = Json::array();
  for (const Row& row : rows) {
    if (entries.empty() || entries.back()["sale_id"] != row["sale_id"]) {
      entries.push_back(entryOf(row));
    }
    if (row["item_id"].is_null()) continue;  // a sale without items
    entries.back()["items"].push_back({{"product_name", row["product_name"]},
                                       {"quantity", row["quantity"]},
                                       {"unit_price", row["unit_price"]}});
  }
  return {{"total", total}, {"entries", entries}};
}

Rows auditEntries(LocalDb& db) {
  Rows rows = db.queryDb(
      "SELECT a.id, a.action, a.entity_type, a.detail, a.created_at, a.synced,"
      " COALESCE(NULLIF(o.name, ''), NULLIF(a.actor, ''),"
      " NULLIF(CASE WHEN json_valid(a.detail) THEN json_extract(a.detail, '$.operator_name')"
      " END, '')) AS actor"
      " FROM activity_log a LEFT JOIN operators o ON o.id = a.operator_id"
      " ORDER BY a.created_at DESC LIMIT ?",
      {kAuditEntryLimit});
  for (Row& row : rows) row["detail"] = decodedDetail(row["detail"]);
  return rows;
}

}  // namespace marovi
