// What a supplier does through the vendor's portal, done directly on the cloud database for
// development, demos and tests: publish offers, ask a branch for a connection, and move its
// orders (approve, ship, deliver, cancel). Runs as the database owner, so it is only reached from
// the command line (`marovi-localcloud supplier ...`), never over HTTP. One connection, one
// thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cloud/localcloud/pg.h"

namespace marovi::localcloud {

struct OfferSpec {
  std::string supplierName;
  std::string genericName;
  std::string brandName;  // empty: none
  std::string category;   // empty: none
  std::string price;      // a decimal number
  int minOrderQty = 1;
  int stockQty = 0;
  std::string packSize;   // empty: none
  std::string currency = "TZS";
  bool active = true;
};

// The supplier account of that name, created when there is none; `verified` is set either way.
// Answers its id.
std::string addSupplier(PgConnection& connection, const std::string& name,
                        const std::string& email, bool verified);

// Publishes (or updates) the supplier's offer for the product with that generic and brand name,
// adding the product to the shared catalogue when it is new. Answers the offer id. Throws
// marovi::Error (NotFound) for an unknown supplier.
std::string publishOffer(PgConnection& connection, const OfferSpec& offer);

// Asks the branch to trade with the supplier (again pending when asked before). Answers the
// request's id. Throws marovi::Error (NotFound) for an unknown supplier or branch.
std::string requestConnection(PgConnection& connection, const std::string& supplierName,
                              const std::string& branchId);

// Approves, ships, delivers or cancels an order named by its reference or id. Answers the
// reference. Throws marovi::Error for an unknown order or a move its status does not allow.
std::string moveSupplierOrder(PgConnection& connection, const std::string& order,
                              const std::string& action);

// Two suppliers (one verified) with offers of common medicines; running it again changes nothing.
void seedDemo(PgConnection& connection);

// Runs one command line (the words after "supplier --db CONNINFO"); answers what to print.
// Throws marovi::Error with a usage text for a malformed line.
std::vector<std::string> runSupplierCommand(PgConnection& connection,
                                            const std::vector<std::string>& words);

}  // namespace marovi::localcloud
