// Expenses — the branch's running costs (rent, salaries, utilities, ...), one row each of the local
// table `expenses`. An expense is written once and only ever deleted, never edited. Each write
// and its queue entry for the cloud are one unit of the local database: a failure leaves neither
// behind and throws the database's message.
//
// The report reads the period's expenses through `expensesBetween`. Thread-safe, as LocalDb is;
// `expenseAmountFrom` is a pure function.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/clock.h"
#include "core/data/local_db.h"

namespace marovi {

// The category codes in the order of the form's list; the list starts on the first.
inline constexpr std::array<std::string_view, 8> kExpenseCategories = {
    "rent", "utilities", "salaries", "transport", "supplies", "marketing", "maintenance", "other"};

// What the expense form enters. The description is trimmed and stored as NULL when that leaves
// it empty; the date is a "YYYY-MM-DD" text.
struct ExpenseFields {
  std::string category;
  std::string description;
  double amount = 0;
  std::string expenseDate;
};

// The amount an amount field holds: its longest leading part that forms a decimal number
// ("12.5.7" reads 12.5, "1,000" reads 1 — the form drops commas as they are typed); none when it
// holds no number (empty, ".", "abc") or the number is 0 or less.
std::optional<double> expenseAmountFrom(const std::string& text);

// Inserts the expense of the branch (none when the device has no branch; new id, created now,
// synced 0) and queues its "insert" with id, branch_id, category, description, amount and
// expense_date. Returns the id. Throws InvalidInput for an amount of 0 or less or a category
// outside the list.
std::string saveExpense(LocalDb& db, Clock& clock, const std::optional<std::string>& branchId,
                        const ExpenseFields& fields);

// Deletes the expense and queues its "delete" with the id alone; nothing happens to a row that
// is not there, but the deletion is still queued so the cloud's copy goes too.
void deleteExpense(LocalDb& db, Clock& clock, const std::string& id);

// The expenses whose `expense_date` lies between the two dates, both included: newest date first
// and, within a date, newest `created_at` first. Every column of the row.
Rows expensesBetween(LocalDb& db, const std::string& fromDate, const std::string& toDate);

}  // namespace marovi
