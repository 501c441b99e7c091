// ReportCsv — the text of the report's CSV export and its file name. Lines are joined by a
// single line feed, with none after the last. Pure functions; safe from any thread.
//
// Amounts written "money" are "TZS " and the amount in the device's regional number form (the
// grouping mark every three digits, the decimal mark, at most three fraction digits), enclosed in
// double quotes so that a grouping comma does not split the field. Text fields of the stock
// details are enclosed in double quotes, a double quote inside written twice, and a text that
// begins with =, +, - or @ gets a leading apostrophe so that a spreadsheet does not run it as a
// formula. Plain numbers are written in their shortest decimal form without grouping.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace marovi {

// How the device writes numbers: the mark between groups of three digits (empty for none) and
// the decimal mark.
struct NumberForm {
  std::string groupMark = ",";
  std::string decimalMark = ".";
};

// "TZS " and the amount in the number form.
std::string moneyText(double amount, const NumberForm& form);

// The export of a report record (as `computeReport` gives it) for the period and header.
std::string reportCsv(const nlohmann::json& report, const std::string& from, const std::string& to,
                      const std::string& branchName, const std::string& centreName,
                      const NumberForm& form);

// "branch-report-" + from + "-" + to + ".csv".
std::string reportCsvFileName(const std::string& from, const std::string& to);

}  // namespace marovi
