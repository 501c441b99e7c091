/*
 * Writes a report record as CSV text. It produces the header and summary lines, one line per
 * stockDetails entry, the expiry counts and one line per chartData day, then joins them with line
 * feeds. Counts go through plainNumber, amounts through moneyText inside quotes, and stock texts
 * through textField, which quotes them and defuses formula-like starts. The groups and the two
 * arrays are read with at(), which throws out_of_range when one is missing. Other fields fall back
 * to 0 or empty text.
 */
#include "core/analytics/report_csv.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/base/json_fields.h"

namespace marovi {
namespace {

using Json = nlohmann::json;

// Shortest decimal form that reads back as the same number ("1500", "12.5").
std::string plainNumber(const Json& value) {
  // An integer is written exactly. A double goes through std::to_chars, whose shortest form can
  // switch to exponent notation for very large or small values. For example, 2.25 gives "2.25" and
  // 1250000.0 gives "1250000".
  if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
  double number = value.is_number() ? value.get<double>() : 0;
  char buffer[64];
  // 64 characters hold the shortest form of any double.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, number);
  return std::string(buffer, end);
}

// Each double quote inside is doubled. For example, Syrup "Kids", sweet becomes "Syrup ""Kids"",
// sweet".
std::string quoted(const std::string& text) {
  std::string field = "\"";
  for (char c : text) {
    if (c == '"') field += '"';
    field += c;
  }
  return field + '"';
}

// A text field a spreadsheet reads as text only.
std::string textField(const std::string& text) {
  // Only the first character decides. "-1" becomes '-1, but "a=b" stays as it is, and empty text
  // is left alone.
  bool formulaLike = !text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' ||
                                       text[0] == '@');
  return quoted(formulaLike ? "'" + text : text);
}

// A value that is not a number is written as "TZS 0".
std::string moneyField(const Json& amount, const NumberForm& form) {
  return quoted(moneyText(amount.is_number() ? amount.get<double>() : 0, form));
}

// A missing key is written as 0.
std::string count(const Json& group, const char* key) { return plainNumber(valueOr(group, key, 0)); }

}  // namespace

// `form` supplies the grouping and decimal marks; the "TZS " prefix is fixed.
std::string moneyText(double amount, const NumberForm& form) {
  // Rounded to three fraction digits, then trailing zeros dropped.
  char buffer[64];
  // The absolute value is formatted, so the sign is added separately after "TZS ". For example,
  // 1234.5678 gives "1234.568" and 100 gives "100.000".
  std::snprintf(buffer, sizeof buffer, "%.3f", std::fabs(amount));
  std::string digits(buffer);
  std::string whole = digits.substr(0, digits.find('.'));
  std::string fraction = digits.substr(digits.find('.') + 1);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();

  // A mark goes before each digit that has a multiple of three digits left. For "1250000" that is
  // before positions 1 and 4, giving 1,250,000. The mark may be several bytes, such as a UTF-8
  // no-break space.
  std::string grouped;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped += form.groupMark;
    grouped += whole[i];
  }
  // The sign is shown only when the rounded amount is not zero. So -0.0001 rounds to "0.000" and
  // is written "TZS 0", not "TZS -0".
  bool negative = amount < 0 && (whole != "0" || !fraction.empty());
  return std::string("TZS ") + (negative ? "-" : "") + grouped +
         (fraction.empty() ? "" : form.decimalMark + fraction);
}

std::string reportCsv(const Json& report, const std::string& from, const std::string& to,
                      const std::string& branchName, const std::string& centreName,
                      const NumberForm& form) {
  const Json& sales = report.at("sales");
  const Json& inventory = report.at("inventory");
  const Json& expiry = report.at("expiry");
  std::vector<std::string> lines = {
      "Branch Report: " + branchName + " (" + centreName + ")",
      "Period: " + from + " to " + to,
      "",
      "=== SALES SUMMARY ===",
      "Total Revenue," + moneyField(sales["totalRevenue"], form),
      "Total Transactions," + count(sales, "totalSales"),
      "Average Transaction," + moneyField(sales["avgTransaction"], form),
      "Tax," + moneyField(sales["totalTax"], form),
      "Discount," + moneyField(sales["totalDiscount"], form),
      "",
      "=== INVENTORY SUMMARY ===",
      "Total Products," + count(inventory, "totalProducts"),
      "Total Batches," + count(inventory, "totalBatches"),
      "Stock Value," + moneyField(inventory["totalStockValue"], form),
      "Out of Stock," + count(inventory, "outOfStock"),
      "",
      "=== STOCK DETAILS BREAKDOWN ===",
      "Product,Brand,Category,Batch Number,Quantity,Cost Price (TZS),Sale Price (TZS),"
      "Total Cost Value (TZS),Expiry",
  };
  // Stock amounts are written as plain numbers, not money. An expiry that reads as empty text,
  // such as the null of a batch without a date, is written "N/A".
  for (const Json& entry : inventory.at("stockDetails")) {
    std::string expiryDate = textOf(entry, "expiryDate");
    lines.push_back(textField(textOf(entry, "productName")) + "," +
                    textField(textOf(entry, "brandName")) + "," +
                    textField(textOf(entry, "category")) + "," +
                    textField(textOf(entry, "batchNumber")) + "," + count(entry, "quantity") +
                    "," + count(entry, "costPrice") + "," + count(entry, "salePrice") + "," +
                    count(entry, "totalCostValue") + "," +
                    textField(expiryDate.empty() ? "N/A" : expiryDate));
  }
  lines.insert(lines.end(), {
                                "",
                                "=== EXPIRY ===",
                                "Expired," + count(expiry, "expired"),
                                "Expiring within 7 days," + count(expiry, "expiring7days"),
                                "Expiring within 30 days," + count(expiry, "expiring30days"),
                                "Expiring within 90 days," + count(expiry, "expiring90days"),
                                "",
                                "Date,Revenue (TZS),Transactions",
                            });
  // The label is written unquoted; revenue is written as quoted money and sales as a plain count.
  for (const Json& day : sales.at("chartData")) {
    lines.push_back(textOf(day, "label") + "," + moneyField(day["revenue"], form) + "," +
                    count(day, "sales"));
  }

  // The empty strings in `lines` become blank lines. The separator goes only between lines, so the
  // text has no trailing line feed.
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  return text;
}

std::string reportCsvFileName(const std::string& from, const std::string& to) {
  return "branch-report-" + from + "-" + to + ".csv";
}

}  // namespace marovi
