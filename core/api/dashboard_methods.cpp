/*
 * Registers the two dashboard methods: figures computed from the local database for the configured
 * branch, and a branch summary fetched through the cloud session.
 */
#include "core/analytics/dashboard.h"
#include "core/api/methods.h"

namespace marovi {

void registerDashboardMethods(Api& api, LocalDb& db, Clock& clock, SettingsStore& settings,
                              CloudSession& cloud) {
  api.add("dashboard.figures", Access::signedIn(), [&db, &clock, &settings](const Args& a) {
    auto branchId = settings.branchId();
    auto centreName = settings.getText("centre_name");
    // With no offset given, "today" is the UTC day (offset 0).
    int utcOffsetMinutes = static_cast<int>(a.optionalInteger("utcOffsetMinutes").value_or(0));
    // Without a branch nothing is the branch's: every figure is zero.
    Json figures = salesAndStockFigures(db, clock, branchId.value_or(""), utcOffsetMinutes);
    figures["branchId"] = branchId ? Json(*branchId) : Json(nullptr);
    figures["centreName"] = centreName ? Json(*centreName) : Json(nullptr);
    figures["lowStockLimit"] = kDashboardLowStockUnits;
    figures["expiryHorizonDays"] = kDashboardExpiryHorizonDays;
    // Only a JSON true adds the count; without a branch id the count is 0.
    if (a.value("withExpiring") == true) {  // only on opening
      figures["expiringSoon"] = branchId ? expiringSoonCount(db, clock, *branchId) : 0;
    }
    return figures;
  });
  api.add("dashboard.branchSummary", Access::signedIn(), [&settings, &cloud](const Args&) {
    return fetchBranchSummary(settings, cloud);
  });
}

}  // namespace marovi
