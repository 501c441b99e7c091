/*
 * Turns the counter screen's calls into stock reads, cart totals and completed sales. The helpers
 * here read the arguments into cart lines and amounts, each lookup reloads the stock from the
 * database, and results are shaped back into JSON. sale.totals and sale.complete read the same
 * lines, discount and tendered fields, so the screen's preview and the stored sale start from the
 * same input. After a sale is stored, the afterSale callback runs once.
 */
#include "core/api/methods.h"
#include "core/base/error.h"
#include "core/base/log.h"
#include "core/base/text.h"
#include "core/sell/sale.h"

namespace marovi {
namespace {

// An amount field of the counter: a number or the field's text; empty or absent reads as 0.
double amount(const Args& a, const char* name, const char* label) {
  // For example, "100" or 100 reads as 100, "" or "  " reads as 0, and "ten" fails with "Discount
  // must be a number." when the label is Discount.
  Json field = a.value(name);
  if (field.is_null() || (field.is_string() && trimmed(field.get<std::string>()).empty())) {
    return 0;
  }
  auto value = decimalFrom(field);
  if (!value) throw Error(std::string(label) + " must be a number.", ErrorKind::InvalidInput);
  return *value;
}

// Reads lines as an array of objects, each with a batchId and a quantity, keeping their order;
// anything but an array is refused, and an empty array gives no lines.
std::vector<CartLine> cartLines(const Args& a) {
  Json list = a.value("lines");
  if (!list.is_array()) throw Error("Missing list parameter: lines", ErrorKind::InvalidInput);
  std::vector<CartLine> lines;
  for (const Json& item : list) {
    Args line(item);
    lines.push_back({line.text("batchId"), line.integer("quantity")});
  }
  return lines;
}

Json entryJson(const StockEntry& entry) {
  return {{"product", entry.product}, {"batch", entry.batch}};
}

// A code or query that finds nothing comes back as JSON null rather than an error.
Json entryOrNull(const std::optional<StockEntry>& entry) {
  return entry ? entryJson(*entry) : Json(nullptr);
}

Json totalsJson(const SaleTotals& t) {
  return {{"taxRate", t.taxRate},   {"subtotal", t.subtotal}, {"tax", t.tax},
          {"discount", t.discount}, {"total", t.total},       {"tendered", t.tendered},
          {"change", t.change},     {"tender", t.tender}};
}

}  // namespace

void registerSaleMethods(Api& api, LocalDb& db, Clock& clock, SettingsStore& settings,
                         AuthStore& session, std::function<void()> afterSale) {
  // Each lookup method calls load once per request, so it sees the stock and tax rate as stored at
  // that moment, together with the clock's current time.
  auto load = [&db, &clock, &settings] { return loadCounterStock(db, settings, clock.nowMs()); };

  api.add("sale.load", Access::signedIn(), [load](const Args&) -> Json {
    CounterStock stock = load();
    return {{"products", std::move(stock.products)},
            {"batches", std::move(stock.batches)},
            {"taxRate", stock.taxRate}};
  });
  api.add("sale.lookup", Access::signedIn(), [load](const Args& a) -> Json {
    return entryOrNull(lookupCode(load(), a.text("code")));
  });
  api.add("sale.search", Access::signedIn(), [load](const Args& a) -> Json {
    // A negative limit is clamped to 0 before searchStock runs; with no limit, searchStock gets
    // nullopt.
    auto limit = a.optionalInteger("limit");
    Json found = Json::array();
    for (const StockEntry& entry :
         searchStock(load(), a.text("query"),
                     limit ? std::optional<std::size_t>(std::max<std::int64_t>(*limit, 0))
                           : std::nullopt)) {
      found.push_back(entryJson(entry));
    }
    return found;
  });
  api.add("sale.pick", Access::signedIn(), [load](const Args& a) -> Json {
    return entryOrNull(pickFromSearch(load(), a.text("query")));
  });
  api.add("sale.totals", Access::signedIn(), [&db, &settings](const Args& a) -> Json {
    return totalsJson(cartTotals(db, settings, cartLines(a), amount(a, "discount", "Discount"),
                                 amount(a, "tendered", "Amount tendered")));
  });
  api.add("sale.complete", Access::signedIn(),
          [&db, &clock, &settings, &session, afterSale](const Args& a) -> Json {
            // The request is built before completeSale runs, so a malformed line or amount is
            // refused before anything is stored.
            SaleRequest request{cartLines(a), a.text("paymentMethod"),
                                amount(a, "discount", "Discount"),
                                amount(a, "tendered", "Amount tendered")};
            CompletedSale sale;
            try {
              sale = completeSale(db, clock, settings, session.operatorId(), request);
            } catch (const std::exception& e) {
              logger().error("Sale processing failed: {}", e.what());
              throw;
            }
            // The sale is stored whatever happens to its delivery.
            try {
              afterSale();
            } catch (const std::exception& e) {
              logger().error("Push after sale failed: {}", e.what());
            }
            // The reply is the totals with the sale's id, receipt number, time and payment method
            // merged in.
            Json reply = totalsJson(sale.totals);
            reply.update({{"saleId", sale.saleId},
                          {"receiptNumber", sale.receiptNumber},
                          {"createdAt", sale.createdAt},
                          {"paymentMethod", sale.paymentMethod}});
            return reply;
          });
}

}  // namespace marovi
