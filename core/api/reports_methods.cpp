/*
 * Registers the two report methods, both open only to operators with the report permission. Each
 * call reads the branch header from the settings and computes the report over the from and to
 * texts at the clock's current time. reports.load returns the report with the header's names and
 * last sync time. reports.csv formats it as text with the caller's group and decimal marks and
 * names the file after the period.
 */
#include "core/analytics/report.h"
#include "core/analytics/report_csv.h"
#include "core/api/methods.h"

namespace marovi {

void registerReportsMethods(Api& api, LocalDb& db, Clock& clock, SettingsStore& settings) {
  const Access reader = Access::to(Permission::canViewReports);
  api.add("reports.load", reader, [&db, &clock, &settings](const Args& a) -> Json {
    ReportHeader header = reportHeader(settings);
    return {{"report", computeReport(db, a.text("from"), a.text("to"), clock.nowMs())},
            {"branchName", header.branchName},
            {"centreName", header.centreName},
            {"lastSyncedAt", header.lastSyncedAt}};
  });
  api.add("reports.csv", reader, [&db, &clock, &settings](const Args& a) -> Json {
    std::string from = a.text("from");
    std::string to = a.text("to");
    NumberForm form{a.text("groupMark"), a.text("decimalMark")};
    ReportHeader header = reportHeader(settings);
    Json report = computeReport(db, from, to, clock.nowMs());
    return {{"fileName", reportCsvFileName(from, to)},
            {"text", reportCsv(report, from, to, header.branchName, header.centreName, form)}};
  });
}

}  // namespace marovi
