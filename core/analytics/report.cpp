/*
 * Builds the reports-screen record from the local database in one call. salesFigures and
 * itemFigures aggregate the sales whose `created_at` falls in the period; stockFigures reads every
 * batch and product whatever the period. computeReport runs these first because financeFigures
 * needs the sales revenue and the item cost of goods, which it combines with the period's
 * expenses. reportHeader reads three settings with fallbacks. Throughout, a value that is not a
 * JSON number counts as 0 in every sum.
 */
#include "core/analytics/report.h"

#include <algorithm>
#include <map>
#include <vector>

#include "core/analytics/expenses.h"
#include "core/base/json_fields.h"
#include "core/stock/catalogue.h"

namespace marovi {
namespace {

// Dates are compared as text: every stamp of the `to` day sorts below `to` + "~" (the "T" after
// the date sorts before "~"), so the range is whole days and a created_at index serves it.
constexpr const char* kInPeriod = "s.created_at >= ? AND s.created_at < ?";

// Turns the inclusive day range into half-open text bounds. For example, from "2025-01-10" and to
// "2025-01-14" give "2025-01-10" and "2025-01-14~". The stamp "2025-01-14T23:59:59.999Z" is below
// the upper bound, and "2025-01-15T00:00:00.000Z" is not. With an inverted range such as
// "2025-01-14" to "2025-01-10", the upper bound "2025-01-10~" lies below the lower one, so no row
// matches.
Params periodParams(const std::string& from, const std::string& to) { return {from, to + "~"}; }

// Anything that is not a JSON number counts as 0, such as null from an empty aggregate or a
// missing key.
double numberOr0(const Json& row, const char* key) {
  const Json value = valueOrNull(row, key);
  return value.is_number() ? value.get<double>() : 0;
}

// A stored fractional value is converted as nlohmann's get<std::int64_t> converts it, so the
// fraction is dropped.
std::int64_t integerOr0(const Json& row, const char* key) {
  const Json value = valueOrNull(row, key);
  return value.is_number() ? value.get<std::int64_t>() : 0;
}

// A text column, or `fallback` when it is missing or empty.
std::string textOr(const Json& row, const char* key, const std::string& fallback) {
  std::string text = textOf(row, key);
  return text.empty() ? fallback : text;
}

// Works byte by byte through std::toupper. The cast to unsigned char keeps bytes above 127 out of
// undefined behaviour.
std::string upperCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return std::toupper(c); });
  return text;
}

// "mobile_money" -> "MOBILE MONEY": the first underscore a blank, then upper case.
std::string paymentName(std::string method) {
  // Only the first underscore is replaced, so "cash_on_delivery" gives "CASH ON_DELIVERY".
  if (auto underscore = method.find('_'); underscore != std::string::npos) method[underscore] = ' ';
  return upperCase(std::move(method));
}

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Sales grouped per UTC day and payment method: few rows however many sales the period has.
Json salesFigures(LocalDb& db, const std::string& from, const std::string& to) {
  // The day is the first ten characters of the stamp. An empty or null method becomes 'unknown'.
  // TOTAL gives 0.0 rather than NULL for a group without values. ORDER BY day keeps each day's
  // method groups next to each other, which the chart loop below relies on.
  Rows groups = db.queryDb(
      std::string("SELECT substr(s.created_at, 1, 10) AS day, "
                  "COALESCE(NULLIF(s.payment_method, ''), 'unknown') AS method, "
                  "COUNT(*) AS sales, TOTAL(s.total) AS revenue, TOTAL(s.tax) AS tax, "
                  "TOTAL(s.discount) AS discount, MAX(s.created_at) AS latest "
                  "FROM sales s WHERE ") +
          kInPeriod + " GROUP BY day, method ORDER BY day",
      periodParams(from, to));

  double revenue = 0, tax = 0, discount = 0;
  std::int64_t count = 0;
  Json chart = Json::array();
  struct Method {
    double value = 0;
    std::string latest;
  };
  std::map<std::string, Method> methods;
  for (const Row& group : groups) {
    double groupRevenue = numberOr0(group, "revenue");
    std::int64_t groupSales = integerOr0(group, "sales");
    revenue += groupRevenue;
    tax += numberOr0(group, "tax");
    discount += numberOr0(group, "discount");
    count += groupSales;
    std::string day = textOf(group, "day");
    // A chart entry is opened only when the day differs from the last one, so several method
    // groups of one day merge into one entry. The label is the month and day:
    // "2025-01-14".substr(5, 5) gives "01-14".
    if (chart.empty() || chart.back()["day"] != day) {
      chart.push_back({{"day", day}, {"label", day.size() >= 10 ? day.substr(5, 5) : day},
                       {"revenue", 0.0}, {"sales", 0}});
    }
    // For example, a day with a cash group of 700 and a mobile_money group of 300 ends with
    // revenue 1000 and the two groups' sales added.
    chart.back()["revenue"] = chart.back()["revenue"].get<double>() + groupRevenue;
    chart.back()["sales"] = chart.back()["sales"].get<std::int64_t>() + groupSales;
    // Keyed by the raw method text, so one method's groups from different days share an entry.
    // `latest` keeps the newest stamp across those groups, compared as text.
    Method& method = methods[textOf(group, "method")];
    method.value += groupRevenue;
    method.latest = std::max(method.latest, textOf(group, "latest"));
  }
  // The day key was needed only to merge groups, so it is removed before the chart goes out.
  for (Json& day : chart) day.erase("day");

  // The order in which each method first occurs among the newest-first sales.
  std::vector<std::pair<std::string, Method>> ordered(methods.begin(), methods.end());
  // Newest latest stamp first. Methods with equal stamps keep the map's key order. In the tests,
  // cash (latest on 01-14), then unknown (01-12), then mobile_money (01-10) give CASH, UNKNOWN,
  // MOBILE MONEY.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const auto& a, const auto& b) { return a.second.latest > b.second.latest; });
  Json byPaymentMethod = Json::array();
  for (const auto& [name, method] : ordered) {
    byPaymentMethod.push_back({{"name", paymentName(name)}, {"value", method.value}});
  }

  // The average is 0 when the period has no sales, which avoids dividing by zero. In the tests,
  // 1400.5 over 3 sales gives about 466.83.
  return {{"totalRevenue", revenue},
          {"totalSales", count},
          {"avgTransaction", count > 0 ? revenue / static_cast<double>(count) : 0.0},
          {"totalTax", tax},
          {"totalDiscount", discount},
          {"byPaymentMethod", byPaymentMethod},
          {"chartData", chart}};
}

// The cost of goods sums every item group, including the one without a name. The two lists are
// built only from the named groups.
struct ItemFigures {
  double cogs = 0;
  Json topByRevenue = Json::array();
  Json topByQuantity = Json::array();
};

// The period's items grouped by their product's generic name (items without a product form the
// null group, which counts for the cost of goods only).
ItemFigures itemFigures(LocalDb& db, const std::string& from, const std::string& to) {
  // With MAX as the only min/max aggregate, SQLite takes the bare si.rowid from the row holding
  // the maximum: the group's item in its newest sale, which orders ties by first occurrence.
  Rows groups = db.queryDb(
      std::string("SELECT p.generic_name AS name, "
                  "TOTAL(si.quantity * COALESCE(b.cost_price, p.default_cost_price, 0)) AS cogs, "
                  "TOTAL(si.unit_price * si.quantity) AS revenue, "
                  "COALESCE(SUM(si.quantity), 0) AS units, MAX(s.created_at) AS latest, "
                  "si.rowid AS item "
                  "FROM sales s JOIN sale_items si ON si.sale_id = s.id "
                  "LEFT JOIN batches b ON b.id = si.batch_id "
                  "LEFT JOIN products p ON p.id = b.product_id WHERE ") +
          kInPeriod + " GROUP BY p.generic_name ORDER BY latest DESC, item ASC",
      periodParams(from, to));

  // The null-name group holds items whose batch or product row is missing, or whose product has no
  // generic name. It adds to cogs only.
  ItemFigures figures;
  Rows named;
  for (Row& group : groups) {
    figures.cogs += numberOr0(group, "cogs");
    if (group["name"].is_string()) named.push_back(std::move(group));
  }
  // Ranks the first min(kReportTopCount, groups) positions by `key`, largest first. With no named
  // groups the list is empty.
  auto top = [&named](const char* key, const char* field) {
    // Ranks positions, not copies of the rows: a long period has a group per product.
    std::vector<std::size_t> ranked(named.size());
    for (std::size_t i = 0; i < ranked.size(); ++i) ranked[i] = i;
    std::size_t kept = std::min(kReportTopCount, ranked.size());
    std::partial_sort(ranked.begin(), ranked.begin() + kept, ranked.end(),
                      [&](std::size_t a, std::size_t b) {
                        double left = numberOr0(named[a], key), right = numberOr0(named[b], key);
                        // partial_sort is not stable, so equal values fall back to the row index.
                        // This keeps the SQL order for ties: newest sale first, then lowest item
                        // rowid.
                        return left != right ? left > right : a < b;
                      });
    Json list = Json::array();
    for (std::size_t i = 0; i < kept; ++i) {
      // The value is copied from the row as it stands. The output field name may differ from the
      // column, so "units" is written as "quantity".
      list.push_back({{"name", named[ranked[i]]["name"]}, {field, named[ranked[i]][key]}});
    }
    return list;
  };
  figures.topByRevenue = top("revenue", "revenue");
  figures.topByQuantity = top("units", "quantity");
  return figures;
}

// `revenue` and `cogs` come from the sales and item figures. The expense rows come from
// expensesBetween and are also passed out unchanged as expenseRows.
Json financeFigures(LocalDb& db, const std::string& from, const std::string& to,
                    double revenue, double cogs) {
  Rows expenseRows = expensesBetween(db, from, to);
  double expenses = 0;
  std::vector<std::pair<std::string, double>> categories;  // in first-occurrence order
  for (const Row& expense : expenseRows) {
    double amount = numberOr0(expense, "amount");
    expenses += amount;
    // Categories are lower-cased before grouping, and a missing or empty category becomes "other".
    // This makes "Rent" and "rent" one entry, shown upper case as RENT.
    std::string category = lowerCase(textOr(expense, "category", "other"));
    auto found = std::find_if(categories.begin(), categories.end(),
                              [&](const auto& entry) { return entry.first == category; });
    if (found == categories.end()) {
      categories.emplace_back(category, amount);
    } else {
      found->second += amount;
    }
  }
  // Largest total first. A stable sort keeps equal totals in the order they first occurred.
  std::stable_sort(categories.begin(), categories.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  Json byCategory = Json::array();
  for (const auto& [name, value] : categories) {
    byCategory.push_back({{"name", upperCase(name)}, {"value", value}});
  }

  // In the tests, revenue 1400.5 minus cogs 4050 gives -2649.5, and minus expenses 350 gives
  // -2999.5. The margin is then -2999.5 / 1400.5 × 100, about -214.2. The margin is 0 when revenue
  // is 0 or below.
  double grossProfit = revenue - cogs;
  double netProfit = grossProfit - expenses;
  return {{"revenue", revenue},
          {"cogs", cogs},
          {"grossProfit", grossProfit},
          {"expenses", expenses},
          {"expensesByCategory", byCategory},
          {"expenseRows", expenseRows},
          {"netProfit", netProfit},
          {"margin", revenue > 0 ? netProfit / revenue * 100 : 0.0}};
}

// The inventory and expiry groups of the report, both read from every batch whatever the period.
struct StockFigures {
  Json inventory;
  Json expiry;
};

// Every batch once, in stored order, already in the shape of a stock-details entry: the
// fallbacks are applied by SQLite, so the rows go out as they are read.
constexpr const char* kStockDetailsSql =
    "SELECT b.id, COALESCE(p.generic_name, 'Unknown Product') AS productName, "
    "COALESCE(p.brand_name, '') AS brandName, "
    "COALESCE(NULLIF(p.category, ''), 'General') AS category, "
    "COALESCE(NULLIF(b.batch_number, ''), substr(b.id, 1, 8)) AS batchNumber, "
    "COALESCE(b.quantity, 0) AS quantity, COALESCE(b.cost_price, 0.0) AS costPrice, "
    "COALESCE(b.sale_price, 0.0) AS salePrice, "
    "COALESCE(b.quantity, 0) * COALESCE(b.cost_price, 0.0) AS totalCostValue, "
    "b.expiry_date AS expiryDate, p.id IS NOT NULL AS known "
    "FROM batches b LEFT JOIN products p ON p.id = b.product_id ORDER BY b.rowid";

// Stock per product (the sum of its batches), in the order the product first occurs among them.
constexpr const char* kStockPerProduct =
    "SELECT b.product_id, COALESCE(MAX(p.generic_name), 'Unknown') AS name, "
    "SUM(COALESCE(b.quantity, 0)) AS stock, MIN(b.rowid) AS first "
    "FROM batches b LEFT JOIN products p ON p.id = b.product_id GROUP BY b.product_id";

// `nowMs` is used only to classify expiry. Batches, product stock and the product count are read
// in full each call.
StockFigures stockFigures(LocalDb& db, std::int64_t nowMs) {
  Rows batches = db.queryDb(kStockDetailsSql);
  // One pass over the products' stock gives both the out-of-stock count and the low-stock list.
  Rows scarce = db.queryDb(std::string("SELECT name, stock FROM (") + kStockPerProduct +
                               ") WHERE stock <= ? ORDER BY first",
                           {kReportLowStockLimit});
  std::int64_t outOfStock = 0;
  Rows lowStock;
  // Rows come in the order each product first occurs among the batches. Every row with stock 0 or
  // less is counted as out of stock. Rows with positive stock fill lowStock until it holds
  // kReportTopCount, and later ones are dropped.
  for (Row& product : scarce) {
    if (integerOr0(product, "stock") <= 0) {
      ++outOfStock;
    } else if (lowStock.size() < kReportTopCount) {
      lowStock.push_back(std::move(product));
    }
  }
  // Counts product rows, not the products that batches refer to: a batch whose product row is
  // missing adds nothing here.
  Rows productCount = db.queryDb("SELECT COUNT(*) AS n FROM products");

  double stockValue = 0;
  std::int64_t expired = 0, within7 = 0, within30 = 0, within90 = 0;
  Rows expiring;
  // Every batch adds its quantity × cost to the stock value, even one with no expiry. `known` is
  // removed so that stockDetails entries carry only the documented fields.
  for (Row& batch : batches) {
    stockValue += numberOr0(batch, "totalCostValue");
    bool known = integerOr0(batch, "known") != 0;
    batch.erase("known");
    auto days = daysToExpiry(batch["expiryDate"], nowMs);
    // A batch for which daysToExpiry gives no value is in no expiry class and is not listed.
    if (!days) continue;
    // Negative days means expired. Then come 0–7, 8–30 and 31–90 days. More than 90 days counts in
    // no class, and only the 0–7 class is listed.
    if (*days < 0) {
      ++expired;
    } else if (*days <= 7) {
      ++within7;
      // This list says "Unknown" for a batch without a product row, while stockDetails says
      // "Unknown Product" for the same batch.
      expiring.push_back({{"name", known ? batch["productName"] : Json("Unknown")},
                          {"batchId", batch["id"]},
                          {"expiry", batch["expiryDate"]},
                          {"stock", batch["quantity"]},
                          {"daysLeft", *days}});
    } else if (*days <= 30) {
      ++within30;
    } else if (*days <= 90) {
      ++within90;
    }
  }
  // Fewest days left first. Equal days keep the stored batch order.
  std::stable_sort(expiring.begin(), expiring.end(), [](const Row& a, const Row& b) {
    return a["daysLeft"].get<std::int64_t>() < b["daysLeft"].get<std::int64_t>();
  });

  StockFigures figures;
  // The count is taken before the batches are moved into stockDetails below.
  std::int64_t batchCount = static_cast<std::int64_t>(batches.size());
  figures.inventory = {
      {"totalProducts", productCount.empty() ? 0 : integerOr0(productCount.front(), "n")},
      {"totalBatches", batchCount},
      {"totalStockValue", stockValue},
      {"lowStockItems", lowStock},
      {"outOfStock", outOfStock},
      {"stockDetails", std::move(batches)}};
  figures.expiry = {{"expired", expired},
                    {"expiring7days", within7},
                    {"expiring30days", within30},
                    {"expiring90days", within90},
                    {"expiringList", expiring}};
  return figures;
}

}  // namespace

// The sales and item figures must be computed before financeFigures, which takes totalRevenue and
// cogs from them. The stock figures ignore the period.
Json computeReport(LocalDb& db, const std::string& from, const std::string& to,
                   std::int64_t nowMs) {
  Json sales = salesFigures(db, from, to);
  ItemFigures items = itemFigures(db, from, to);
  StockFigures stock = stockFigures(db, nowMs);
  return {{"sales", sales},
          {"finance", financeFigures(db, from, to, sales["totalRevenue"].get<double>(), items.cogs)},
          {"inventory", stock.inventory},
          {"products", {{"topByRevenue", items.topByRevenue}, {"topByQuantity", items.topByQuantity}}},
          {"expiry", stock.expiry}};
}

// A setting that is missing or not a string falls back to its default text. last_synced_at is
// passed on as stored, whatever its JSON type, and is null only when the key is absent.
ReportHeader reportHeader(SettingsStore& settings) {
  auto values = settings.getSettings({"branch_name", "centre_name", "last_synced_at"});
  auto text = [&values](const char* key, const char* fallback) {
    auto found = values.find(key);
    return found != values.end() && found->second.is_string() ? found->second.get<std::string>()
                                                               : std::string(fallback);
  };
  auto synced = values.find("last_synced_at");
  return {text("branch_name", "This Branch"), text("centre_name", "Main Pharmacy"),
          synced == values.end() ? Json(nullptr) : synced->second};
}

}  // namespace marovi
