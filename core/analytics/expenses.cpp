/*
 * Parses expense amounts, then writes, deletes and lists rows of the local `expenses` table.
 * `saveExpense` checks the amount and the category before it touches the database, so a refused
 * entry writes nothing. It then inserts the row and queues a matching "insert" inside one
 * `runUnit`, and `deleteExpense` does the same with a "delete". The row and its payload take the
 * same id, branch and description values, so the queued copy matches the stored row.
 */
#include "core/analytics/expenses.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "core/base/error.h"
#include "core/base/ids.h"
#include "core/base/text.h"
#include "core/data/sync_queue.h"

namespace marovi {

using Json = nlohmann::json;

// Finds the longest leading run of digits with at most one point, then lets strtod read only that
// run: "1e3" stops at 'e' and reads 1, and "1.2.3" stops at the second point and reads 1.2.
std::optional<double> expenseAmountFrom(const std::string& text) {
  // Digits, then at most one point and its digits: what strtod would read past (an exponent, a
  // sign, "inf") is not part of an amount.
  std::size_t end = 0;
  bool point = false;
  bool digits = false;
  for (; end < text.size(); ++end) {
    char c = text[end];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  // An empty text or a lone "." holds no digit, so it gives none rather than strtod's 0.
  if (!digits) return std::nullopt;
  double amount = std::strtod(text.substr(0, end).c_str(), nullptr);
  // Zero, as in "0.00", is read as 0 and refused here.
  if (!(amount > 0)) return std::nullopt;
  return amount;
}

std::string saveExpense(LocalDb& db, Clock& clock, const std::optional<std::string>& branchId,
                        const ExpenseFields& fields) {
  // The negated comparison also refuses NaN, which fails every comparison.
  if (!(fields.amount > 0)) {
    throw Error("Enter an amount greater than zero.", ErrorKind::InvalidInput);
  }
  if (std::find(kExpenseCategories.begin(), kExpenseCategories.end(), fields.category) ==
      kExpenseCategories.end()) {
    throw Error("Unknown expense category: " + fields.category, ErrorKind::InvalidInput);
  }
  // The id is made before the unit so the row, the queue entry and the caller all get the same
  // one.
  std::string id = newId();
  std::string description = trimmed(fields.description);
  // Both JSON values are built once so the row and the payload store the same null or text.
  Json branch = branchId ? Json(*branchId) : Json(nullptr);
  Json storedDescription = description.empty() ? Json(nullptr) : Json(description);
  db.runUnit([&] {
    db.writeDb(
        "INSERT INTO expenses (id, branch_id, category, description, amount, expense_date, "
        "created_at, synced) VALUES (?,?,?,?,?,?,?,0)",
        {id, branch, fields.category, storedDescription, fields.amount, fields.expenseDate,
         isoFromEpochMs(clock.nowMs())});
    enqueue(db, clock, "expenses", id, "insert",
            {{"id", id},
             {"branch_id", branch},
             {"category", fields.category},
             {"description", storedDescription},
             {"amount", fields.amount},
             {"expense_date", fields.expenseDate}});
  });
  return id;
}

void deleteExpense(LocalDb& db, Clock& clock, const std::string& id) {
  db.runUnit([&] {
    db.writeDb("DELETE FROM expenses WHERE id = ?", {id});
    enqueue(db, clock, "expenses", id, "delete", {{"id", id}});
  });
}

Rows expensesBetween(LocalDb& db, const std::string& fromDate, const std::string& toDate) {
  return db.queryDb(
      "SELECT * FROM expenses WHERE expense_date >= ? AND expense_date <= ? "
      "ORDER BY expense_date DESC, created_at DESC",
      {fromDate, toDate});
}

}  // namespace marovi
