#include "core/analytics/expenses.h"
#include "core/api/methods.h"

namespace marovi {

void registerExpensesMethods(Api& api, LocalDb& db, Clock& clock, SettingsStore& settings) {
  const Access manager = Access::to(Permission::canViewReports);
  api.add("expenses.save", manager, [&db, &clock, &settings](const Args& a) -> Json {
    // An amount that is no number above 0 is the form's own message, not a failure.
    auto amount = expenseAmountFrom(a.text("amount"));
    if (!amount) return {{"saved", false}, {"id", nullptr}};
    ExpenseFields fields{a.text("category"), a.optionalText("description").value_or(""), *amount,
                         a.text("expenseDate")};
    return {{"saved", true}, {"id", saveExpense(db, clock, settings.branchId(), fields)}};
  });
  api.add("expenses.delete", manager, [&db, &clock](const Args& a) -> Json {
    deleteExpense(db, clock, a.text("id"));
    return nullptr;
  });
}

}  // namespace marovi
