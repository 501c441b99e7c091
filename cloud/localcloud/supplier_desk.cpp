/*
 * Implements the supplier command over one direct PgConnection. runSupplierCommand splits the
 * words into positionals and options, then dispatches to add, offer, connect, an order move or
 * demo. Suppliers are found by name among the supplier accounts. An offer finds or creates its
 * product, then updates or inserts the supplier_catalog row within one transaction. An order move
 * resolves a reference or id and passes the move to the order lifecycle. Each action returns a
 * one-element vector, and bad usage or a missing row is reported by throwing marovi::Error.
 */
#include "cloud/localcloud/supplier_desk.h"

#include <regex>

#include "cloud/localcloud/order_lifecycle.h"

namespace marovi::localcloud {
namespace {

constexpr const char* kUsage =
    "usage: marovi-localcloud supplier --db CONNINFO ACTION ...\n"
    "  add NAME [--email E] [--verified]\n"
    "  offer SUPPLIER GENERIC_NAME PRICE [--brand B] [--category C] [--min-qty N] [--stock N]\n"
    "        [--pack-size S] [--currency C] [--inactive]\n"
    "  connect SUPPLIER BRANCH_ID\n"
    "  approve|ship|deliver|cancel ORDER_REFERENCE_OR_ID\n"
    "  demo\n";

// When several suppliers share a name, the oldest by created_at is used. No match throws a
// NotFound error.
std::string supplierId(PgConnection& connection, const std::string& name) {
  auto found = connection.exec(
      "SELECT id FROM public.accounts WHERE type = 'supplier' AND name = $1 ORDER BY created_at "
      "LIMIT 1",
      {name});
  if (found.rows() == 0) {
    throw marovi::Error("no supplier named \"" + name + "\"", marovi::ErrorKind::NotFound);
  }
  return found.text(0, 0);
}

// Empty text is passed as a default SqlParam instead of an empty string. The queries below rely on
// this to keep an existing email and to match a product that has no brand.
SqlParam orNull(const std::string& text) {
  return text.empty() ? SqlParam() : SqlParam(text);
}

// At most nine digits, so std::stoi cannot overflow: 999999999 is below the int limit. "12" gives
// 12, while "-3", "+3", "1e3" and "" throw.
int wholeNumber(const std::string& option, const std::string& text) {
  static const std::regex digits("^[0-9]{1,9}$");
  if (!std::regex_match(text, digits)) throw marovi::Error(option + " needs a whole number");
  return std::stoi(text);
}

}  // namespace

std::string addSupplier(PgConnection& connection, const std::string& name,
                        const std::string& email, bool verified) {
  // Updating first makes the add repeatable. An existing supplier gets its verified flag set and
  // its email replaced only when one is given. The insert runs only when no row was updated.
  auto existing = connection.exec(
      "UPDATE public.accounts SET verified = $2::boolean, email = coalesce($3, email) "
      "WHERE type = 'supplier' AND name = $1 RETURNING id",
      {name, std::string(verified ? "true" : "false"), orNull(email)});
  if (existing.rows() > 0) return existing.text(0, 0);
  return connection
      .exec("INSERT INTO public.accounts (name, type, email, verified) "
            "VALUES ($1, 'supplier', $3, $2::boolean) RETURNING id",
            {name, std::string(verified ? "true" : "false"), orNull(email)})
      .text(0, 0);
}

std::string publishOffer(PgConnection& connection, const OfferSpec& offer) {
  // Every lookup and write below runs inside this transaction. commit() is reached only after all
  // of them succeed, so an error midway never leaves a newly created product behind.
  PgTransaction transaction(connection);
  std::string supplier = supplierId(connection, offer.supplierName);
  // IS NOT DISTINCT FROM lets a missing brand match only products whose brand is also NULL. An
  // ordinary = would never match NULL.
  auto product = connection.exec(
      "SELECT id FROM public.products WHERE generic_name = $1 "
      "AND brand_name IS NOT DISTINCT FROM $2 ORDER BY created_at LIMIT 1",
      {offer.genericName, orNull(offer.brandName)});
  // The category is used only when the product is created. An existing product keeps its category.
  std::string productId =
      product.rows() > 0
          ? product.text(0, 0)
          : connection
                .exec("INSERT INTO public.products (generic_name, brand_name, category) "
                      "VALUES ($1, $2, $3) RETURNING id",
                      {offer.genericName, orNull(offer.brandName), orNull(offer.category)})
                .text(0, 0);
  // One parameter list serves both the update and the insert, because the two statements use the
  // same placeholder numbers.
  std::vector<SqlParam> values = {supplier,
                                  productId,
                                  offer.price,
                                  offer.currency,
                                  std::to_string(offer.minOrderQty),
                                  std::to_string(offer.stockQty),
                                  orNull(offer.packSize),
                                  std::string(offer.active ? "active" : "inactive")};
  auto updated = connection.exec(
      "UPDATE public.supplier_catalog SET price = $3::numeric, currency = $4, "
      "min_order_qty = $5::integer, stock_qty = $6::integer, pack_size = $7, status = $8 "
      "WHERE supplier_id = $1::uuid AND product_id = $2::uuid RETURNING id",
      values);
  std::string id =
      updated.rows() > 0
          ? updated.text(0, 0)
          : connection
                .exec("INSERT INTO public.supplier_catalog (supplier_id, product_id, price, "
                      "currency, min_order_qty, stock_qty, pack_size, status) VALUES ($1::uuid, "
                      "$2::uuid, $3::numeric, $4, $5::integer, $6::integer, $7, $8) RETURNING id",
                      values)
                .text(0, 0);
  transaction.commit();
  return id;
}

std::string requestConnection(PgConnection& connection, const std::string& supplierName,
                              const std::string& branchId) {
  std::string supplier = supplierId(connection, supplierName);
  // The comparison is made as text, so a malformed id finds no row and gives NotFound rather than
  // a uuid cast error. A matching value is a valid uuid for the insert below.
  auto branch = connection.exec("SELECT id FROM public.branches WHERE id::text = $1", {branchId});
  if (branch.rows() == 0) {
    throw marovi::Error("no branch with id " + branchId, marovi::ErrorKind::NotFound);
  }
  // Asking again for an existing pair resets it to pending and clears the previous answer instead
  // of adding a second row.
  return connection
      .exec("INSERT INTO public.supplier_connections (supplier_id, branch_id) "
            "VALUES ($1::uuid, $2::uuid) ON CONFLICT (supplier_id, branch_id) DO UPDATE SET "
            "status = 'pending', requested_at = now(), answered_at = null RETURNING id",
            {supplier, branchId})
      .text(0, 0);
}

std::string moveSupplierOrder(PgConnection& connection, const std::string& order,
                              const std::string& action) {
  // The action is mapped before any statement runs.
  OrderMove move = supplierMoveNamed(action);
  PgTransaction transaction(connection);
  // Accepts either the order reference or the id as text. The id is then passed to moveOrder,
  // which returns the reference shown to the user.
  auto found = connection.exec(
      "SELECT id FROM public.orders WHERE order_reference = $1 OR id::text = $1", {order});
  if (found.rows() == 0) {
    throw marovi::Error("no order " + order, marovi::ErrorKind::NotFound);
  }
  std::string reference = moveOrder(connection, found.text(0, 0), move);
  transaction.commit();
  return reference;
}

// Safe to run repeatedly: addSupplier and publishOffer update existing rows instead of duplicating
// them. An empty brand creates a product without a brand.
void seedDemo(PgConnection& connection) {
  addSupplier(connection, "Kilimanjaro Pharma Distributors", "sales@kilipharma.example", true);
  addSupplier(connection, "Pwani Medical Supplies", "orders@pwanimed.example", false);
  const std::vector<OfferSpec> offers = {
      {"Kilimanjaro Pharma Distributors", "Paracetamol", "Panadol", "Analgesics", "3500", 10, 800,
       "100 tablets"},
      {"Kilimanjaro Pharma Distributors", "Amoxicillin", "Amoxil", "Antibiotics", "12000", 5, 300,
       "100 capsules"},
      {"Kilimanjaro Pharma Distributors", "Artemether/Lumefantrine", "Coartem", "Antimalarials",
       "9500", 5, 250, "24 tablets"},
      {"Kilimanjaro Pharma Distributors", "Oral Rehydration Salts", "", "Rehydration", "600", 20,
       1500, "1 sachet"},
      {"Pwani Medical Supplies", "Ibuprofen", "Brufen", "Analgesics", "4200", 10, 600,
       "100 tablets"},
      {"Pwani Medical Supplies", "Metformin", "", "Antidiabetics", "6800", 5, 200, "60 tablets"},
      {"Pwani Medical Supplies", "Ciprofloxacin", "Ciprobay", "Antibiotics", "8900", 5, 150,
       "10 tablets"},
  };
  for (const auto& offer : offers) publishOffer(connection, offer);
}

std::vector<std::string> runSupplierCommand(PgConnection& connection,
                                            const std::vector<std::string>& words) {
  if (words.empty()) throw marovi::Error(kUsage);
  const std::string& action = words[0];
  std::vector<std::string> positional;
  std::vector<std::pair<std::string, std::string>> options;
  // --verified and --inactive are flags, and any other "--" word takes the next word as its value.
  // For example, `offer S G 100 --stock 5 --inactive` gives the positionals S, G, 100 and the
  // options (--stock, 5) and (--inactive, ""). A repeated option is applied again, so the last
  // value wins.
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "--verified" || word == "--inactive") {
      options.emplace_back(word, "");
    } else if (word.starts_with("--")) {
      if (i + 1 >= words.size()) throw marovi::Error(word + " needs a value\n" + kUsage);
      options.emplace_back(word, words[++i]);
    } else {
      positional.push_back(word);
    }
  }
  // Requires the exact number of positionals, not a minimum.
  auto need = [&](size_t count) {
    if (positional.size() != count) throw marovi::Error(kUsage);
  };

  if (action == "add") {
    need(1);
    std::string email;
    bool verified = false;
    for (const auto& [name, value] : options) {
      if (name == "--email") email = value;
      else if (name == "--verified") verified = true;
      else throw marovi::Error("unknown option " + name + "\n" + kUsage);
    }
    return {addSupplier(connection, positional[0], email, verified)};
  }
  if (action == "offer") {
    need(3);
    // Brand and category start empty, and the other fields keep the OfferSpec defaults unless an
    // option sets them.
    OfferSpec offer{positional[0], positional[1], "", "", positional[2]};
    for (const auto& [name, value] : options) {
      if (name == "--brand") offer.brandName = value;
      else if (name == "--category") offer.category = value;
      else if (name == "--min-qty") offer.minOrderQty = wholeNumber(name, value);
      else if (name == "--stock") offer.stockQty = wholeNumber(name, value);
      else if (name == "--pack-size") offer.packSize = value;
      else if (name == "--currency") offer.currency = value;
      else if (name == "--inactive") offer.active = false;
      else throw marovi::Error("unknown option " + name + "\n" + kUsage);
    }
    return {publishOffer(connection, offer)};
  }
  // Only add and offer take options. Any option given to the other actions is rejected with the
  // usage text.
  if (!options.empty()) throw marovi::Error(kUsage);
  if (action == "connect") {
    need(2);
    return {requestConnection(connection, positional[0], positional[1])};
  }
  if (action == "approve" || action == "ship" || action == "deliver" || action == "cancel") {
    need(1);
    return {moveSupplierOrder(connection, positional[0], action)};
  }
  if (action == "demo") {
    need(0);
    seedDemo(connection);
    return {"demo suppliers and offers are in place"};
  }
  throw marovi::Error(kUsage);
}

}  // namespace marovi::localcloud
