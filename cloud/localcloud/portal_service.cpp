/*
 * Serves the marketplace routes. handle() takes the caller's user id from the Bearer token,
 * dispatch() picks a handler by route and method, and handle() turns any error thrown below into a
 * status and an {error} body. Each handler acquires its own pooled connection. Writes run in a
 * PgTransaction, so a refusal thrown midway rolls back what was written. A branch is owned when
 * its account's auth_user_id is the caller. settleDuePayments runs apart from requests and
 * completes sandbox payments that payOrder left pending, confirming their orders through
 * moveOrder.
 */
#include "cloud/localcloud/portal_service.h"

#include <regex>
#include <set>

#include "cloud/localcloud/jwt.h"
#include "cloud/localcloud/order_lifecycle.h"
#include "cloud/localcloud/payment_sandbox.h"
#include "cloud/localcloud/request_auth.h"

namespace marovi::localcloud {
namespace {

using Json = nlohmann::json;

constexpr const char* kForeignBranch = "This branch does not belong to your account.";

// Builds an Error with an HTTP status but does not throw it. Callers throw it, and handle()
// answers with that status.
marovi::Error refusal(int status, const std::string& message) {
  return marovi::Error(message, status);
}

// Ids are checked here before they reach a ::uuid cast. A malformed id therefore becomes a 400,
// not a database error that handle() would answer with 500.
bool isUuid(const std::string& text) {
  static const std::regex pattern(
      "^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$");
  return std::regex_match(text, pattern);
}

Json parseBody(const std::string& text) {
  // Parsing without exceptions yields a discarded value for bad JSON. That value is not an object,
  // so it also gets the 400.
  auto body = Json::parse(text, nullptr, false);
  if (!body.is_object()) throw refusal(400, "The request body must be a JSON object.");
  return body;
}

// A uuid field of the body; a missing or malformed one is the caller's mistake (400).
std::string uuidField(const Json& body, const std::string& name) {
  auto found = body.find(name);
  if (found == body.end() || !found->is_string() || !isUuid(found->get<std::string>())) {
    throw refusal(400, name + " must be an id.");
  }
  return found->get<std::string>();
}

// A missing or non-string field reads as "", so callers treat an absent field and an empty one
// alike.
std::string optionalText(const Json& body, const std::string& name) {
  auto found = body.find(name);
  return found != body.end() && found->is_string() ? found->get<std::string>() : "";
}

// Turns numeric text from the database into a JSON number; empty text reads as 0.
double number(const std::string& text) { return text.empty() ? 0.0 : std::stod(text); }

// False both for an unknown branch and for a branch of another account, so neither case reveals
// which one it was.
bool ownsBranch(PgConnection& connection, const std::string& userId, const std::string& branchId) {
  return connection
             .exec("SELECT 1 FROM public.branches b JOIN public.accounts a ON a.id = b.account_id "
                   "WHERE b.id = $1::uuid AND a.auth_user_id = $2::uuid",
                   {branchId, userId})
             .rows() == 1;
}

struct Offer {
  std::string supplierId;
  std::string supplierName;
  std::string productName;
  std::string price;  // numeric text, as stored
  std::string currency;
};

// Reads the supplier, display name, price and currency from the catalogue. The name falls back to
// the generic name when there is no brand name. An unknown offer answers 404 and an offer that is
// not active answers 409.
Offer activeOffer(PgConnection& connection, const std::string& catalogId) {
  auto row = connection.exec(
      "SELECT c.supplier_id, a.name, coalesce(p.brand_name, p.generic_name), c.price, "
      "c.currency, c.status FROM public.supplier_catalog c "
      "JOIN public.products p ON p.id = c.product_id "
      "JOIN public.accounts a ON a.id = c.supplier_id WHERE c.id = $1::uuid",
      {catalogId});
  if (row.rows() == 0) throw refusal(404, "This offer no longer exists.");
  Offer offer{row.text(0, 0), row.text(0, 1), row.text(0, 2), row.text(0, 3), row.text(0, 4)};
  if (row.text(0, 5) != "active") {
    throw refusal(409, offer.productName + " is no longer offered by " + offer.supplierName + ".");
  }
  return offer;
}

// Only JSON integers from 1 to 1000000 pass, so 0, 1.5 and "2" are refused. The upper bound keeps
// the cast to int in range.
int quantityOf(const Json& item) {
  auto found = item.find("quantity");
  if (found == item.end() || !found->is_number_integer() || found->get<long long>() < 1 ||
      found->get<long long>() > 1000000) {
    throw refusal(400, "Each quantity must be a whole number of at least 1.");
  }
  return static_cast<int>(found->get<long long>());
}

}  // namespace

// DbError derives from marovi::Error, so it must be caught first. A lost connection gives 503 and
// any other database error 500. For other errors an explicit status wins, then NotFound gives 404,
// and anything else 400: refusal(409, …) answers 409.
PortalResponse PortalService::handle(const PortalRequest& request) {
  try {
    return dispatch(callerUserId(request.authorization), request);
  } catch (const DbError& error) {
    return {error.connectionLost() ? 503 : 500, {{"error", error.what()}}};
  } catch (const marovi::Error& error) {
    int status = error.status() != 0 ? error.status()
                 : error.kind() == ErrorKind::NotFound ? 404
                                                       : 400;
    return {status, {{"error", error.what()}}};
  } catch (const std::exception& error) {
    return {500, {{"error", error.what()}}};
  }
}

// An empty token is a 401 before any verification. An expired token gets its own message, and
// every other JWT failure reads as not signed in.
std::string PortalService::callerUserId(const std::string& authorization) const {
  std::string token = bearerToken(authorization);
  if (token.empty()) throw refusal(401, "Not signed in.");
  Json claims;
  try {
    claims = verifyJwt(token, jwtSecret_, unixSeconds());
  } catch (const JwtError& error) {
    throw refusal(401, error.kind() == JwtError::Kind::kExpired ? "Your session has expired."
                                                                 : "Not signed in.");
  }
  // value("role", "") gives "" when the claim is absent. The subject must be a uuid string because
  // it is later bound to ::uuid casts.
  if (claims.value("role", "") != "authenticated" || !claims.contains("sub") ||
      !claims["sub"].is_string() || !isUuid(claims["sub"].get<std::string>())) {
    throw refusal(401, "Not signed in.");
  }
  return claims["sub"].get<std::string>();
}

PortalResponse PortalService::dispatch(const std::string& userId, const PortalRequest& request) {
  const std::string& route = request.route;
  const std::string& method = request.method;
  if (route == "products" && method == "GET") return {200, products()};
  if (route == "connections" && method == "GET") {
    // A missing branchId passes "", which connections() refuses with 400.
    auto branch = request.params.find("branchId");
    return {200,
            connections(userId, branch == request.params.end() ? "" : branch->second)};
  }
  if (route == "connections" && method == "PATCH") {
    return {200, answerConnection(userId, parseBody(request.body))};
  }
  if (route == "checkout" && method == "POST") return {200, checkout(userId, parseBody(request.body))};
  if (route == "pay-order" && method == "POST") return {200, payOrder(userId, parseBody(request.body))};
  // Any other pair of route and method answers 404 with both words in the message.
  throw refusal(404, "No such marketplace call: " + method + " " + route);
}

Json PortalService::products() {
  // No transaction is needed for one read. json_agg builds the whole list on the server, and
  // coalesce turns an empty result into '[]'. An aggregate without GROUP BY returns one row, so
  // text(0, 0) holds a JSON array.
  auto connection = pool_.acquire();
  // The subquery keeps the 500 most recently changed active supplier offers. The ORDER BY inside
  // json_agg keeps them newest first in the array.
  auto result = connection->exec(
      "SELECT coalesce(json_agg(item ORDER BY changed DESC), '[]') FROM ("
      " SELECT json_build_object('id', c.id, 'supplierId', c.supplier_id,"
      "  'supplierName', a.name, 'productName', coalesce(p.brand_name, p.generic_name),"
      "  'genericName', p.generic_name, 'category', coalesce(p.category, 'Other'),"
      "  'packSize', coalesce(c.pack_size, ''), 'unitPrice', c.price, 'currency', c.currency,"
      "  'minOrderQty', c.min_order_qty, 'stockAvailable', c.stock_qty,"
      "  'verified', a.verified) AS item, c.updated_at AS changed"
      " FROM public.supplier_catalog c JOIN public.products p ON p.id = c.product_id"
      " JOIN public.accounts a ON a.id = c.supplier_id"
      " WHERE c.status = 'active' AND a.type = 'supplier'"
      " ORDER BY c.updated_at DESC LIMIT 500) offers");
  return {{"products", Json::parse(result.text(0, 0))}};
}

Json PortalService::connections(const std::string& userId, const std::string& branchId) {
  // The id is checked before a pooled connection is taken.
  if (!isUuid(branchId)) throw refusal(400, "branchId must be an id.");
  auto connection = pool_.acquire();
  if (!ownsBranch(*connection, userId, branchId)) throw refusal(403, kForeignBranch);
  // requestedAt is rendered in UTC with milliseconds and a trailing Z.
  auto result = connection->exec(
      "SELECT coalesce(json_agg(json_build_object('id', s.id, 'supplierName', a.name,"
      " 'status', s.status, 'requestedAt', to_char(s.requested_at AT TIME ZONE 'UTC',"
      " 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"')) ORDER BY s.requested_at DESC), '[]')"
      " FROM public.supplier_connections s JOIN public.accounts a ON a.id = s.supplier_id"
      " WHERE s.branch_id = $1::uuid",
      {branchId});
  return {{"connections", Json::parse(result.text(0, 0))}};
}

Json PortalService::answerConnection(const std::string& userId, const Json& body) {
  std::string connectionId = uuidField(body, "connectionId");
  std::string status = optionalText(body, "status");
  if (status != "approved" && status != "rejected") {
    throw refusal(400, "status must be \"approved\" or \"rejected\".");
  }
  auto connection = pool_.acquire();
  PgTransaction transaction(*connection);
  // FOR UPDATE holds the request row until commit, so two answers to one request take turns.
  // Ownership is checked against the row's own branch, not anything in the body.
  auto found = connection->exec(
      "SELECT branch_id FROM public.supplier_connections WHERE id = $1::uuid FOR UPDATE",
      {connectionId});
  if (found.rows() == 0) throw refusal(404, "This connection request no longer exists.");
  if (!ownsBranch(*connection, userId, found.text(0, 0))) {
    throw refusal(403, "This connection request is for a branch of another account.");
  }
  connection->exec(
      "UPDATE public.supplier_connections SET status = $2, answered_at = now() "
      "WHERE id = $1::uuid",
      {connectionId, status});
  transaction.commit();
  return {{"connection", {{"id", connectionId}, {"status", status}}}};
}

Json PortalService::checkout(const std::string& userId, const Json& body) {
  // The body's shape is checked before a connection is taken. Each item's id and quantity are
  // checked inside the loop after BEGIN, so a refusal there rolls back with nothing written.
  std::string branchId = uuidField(body, "buyerBranchId");
  auto items = body.find("items");
  if (items == body.end() || !items->is_array() || items->empty()) {
    throw refusal(400, "The order has no items.");
  }
  for (const auto& item : *items) {
    if (!item.is_object()) throw refusal(400, "Each item needs a catalogId and a quantity.");
  }
  std::string msisdn = optionalText(body, "msisdn");

  auto connection = pool_.acquire();
  PgTransaction transaction(*connection);
  if (!ownsBranch(*connection, userId, branchId)) throw refusal(403, kForeignBranch);

  struct Line {
    std::string catalogId;
    Offer offer;
    int quantity;
  };
  std::vector<Line> lines;
  std::set<std::string> suppliers;
  // Prices and names come only from the catalogue, so unitPrice, price or total fields in the
  // request are ignored. A repeated catalogId becomes two separate lines.
  for (const auto& item : *items) {
    std::string catalogId = uuidField(item, "catalogId");
    int quantity = quantityOf(item);
    Offer offer = activeOffer(*connection, catalogId);
    suppliers.insert(offer.supplierId);
    lines.push_back({catalogId, offer, quantity});
  }
  // The set holds distinct supplier ids. One offer from each of two suppliers gives size 2 and a
  // 400.
  if (suppliers.size() > 1) {
    throw refusal(400, "All items in one order must be from the same supplier.");
  }

  // Every line has one supplier, so the first line's offer supplies the seller, currency and name
  // for the whole order.
  const Offer& first = lines.front().offer;
  // The reference is "PO-" plus eight uppercase hex characters of an md5 over a random uuid. An
  // empty msisdn is stored as NULL through nullif.
  auto order = connection->exec(
      "INSERT INTO public.orders (order_reference, seller_id, buyer_branch_id, currency, "
      "buyer_msisdn) VALUES ('PO-' || upper(substr(md5(gen_random_uuid()::text), 1, 8)), "
      "$1::uuid, $2::uuid, $3, nullif($4, '')) RETURNING id, order_reference",
      {first.supplierId, branchId, first.currency, msisdn});
  std::string orderId = order.text(0, 0);
  std::string reference = order.text(0, 1);
  for (const auto& line : lines) {
    connection->exec(
        "INSERT INTO public.order_line_items (order_id, catalog_id, product_name, quantity, "
        "unit_price) VALUES ($1::uuid, $2::uuid, $3, $4::integer, $5::numeric)",
        {orderId, line.catalogId, line.offer.productName, std::to_string(line.quantity),
         line.offer.price});
  }
  // The total is summed by the database from the stored lines. For example, 2 × 3500 + 1 × 12000
  // gives 19000.
  auto total = connection->exec(
      "UPDATE public.orders SET total = (SELECT sum(quantity * unit_price) FROM "
      "public.order_line_items WHERE order_id = $1::uuid) WHERE id = $1::uuid RETURNING total",
      {orderId});
  // The notification is written in the same transaction, so it disappears with the order if commit
  // fails.
  notifyBuyer(*connection, orderId, "order", "Order " + reference + " placed",
              "The order was sent to " + first.supplierName + ".");
  transaction.commit();
  return {{"orderId", orderId},
          {"orderRef", reference},
          {"total", number(total.text(0, 0))},
          {"currency", first.currency},
          {"message", "Waiting for " + first.supplierName + " to approve it before payment."}};
}

// The wallet is validated before any database work, so a bad number is a 400 whatever the order's
// state.
Json PortalService::payOrder(const std::string& userId, const Json& body) {
  std::string orderId = uuidField(body, "orderId");
  auto digits = walletDigits(optionalText(body, "msisdn"));
  if (!digits) throw refusal(400, "Enter a valid mobile money wallet number (9 to 15 digits).");

  auto connection = pool_.acquire();
  PgTransaction transaction(*connection);
  // The order's row lock makes concurrent payments of one order take turns.
  auto order = connection->exec(
      "SELECT o.buyer_branch_id, o.status, o.supplier_approved_at IS NOT NULL, "
      "coalesce(o.total, 0), o.currency FROM public.orders o WHERE o.id = $1::uuid FOR UPDATE",
      {orderId});
  // An unknown order answers 404 before ownership is checked.
  if (order.rows() == 0) throw refusal(404, "Order not found.");
  if (!ownsBranch(*connection, userId, order.text(0, 0))) {
    throw refusal(403, "This order belongs to another account.");
  }
  std::string status = order.text(0, 1);
  // An order counts as approved by its status, or as pending with supplier_approved_at set.
  // PostgreSQL prints the boolean as "t" or "f".
  bool approved = status == "approved" || (status == "pending" && order.text(0, 2) == "t");
  std::string total = order.text(0, 3);
  std::string currency = order.text(0, 4);
  // This runs under the order row lock, so the live-payment check and the later insert cannot
  // interleave with another payOrder of the same order. That is how four concurrent payments yield
  // one 200 and three 409s.
  auto live = connection->exec(
      "SELECT status FROM public.payments WHERE order_id = $1::uuid "
      "AND status IN ('pending', 'completed')",
      {orderId});
  // Failed payments are not live, so a declined wallet leaves the order payable. A completed
  // payment and a pending one each refuse with their own message.
  if (live.rows() > 0 && live.text(0, 0) == "completed") {
    throw refusal(409, "This order is already paid.");
  }
  if (live.rows() > 0) {
    throw refusal(409, "A payment of this order is waiting for the wallet's confirmation.");
  }
  // Status checks come after the payment checks, so a retry of a paid order reads "already paid".
  if (status == "cancelled") throw refusal(409, "This order was cancelled.");
  if (status == "confirmed" || status == "shipped" || status == "delivered") {
    throw refusal(409, "This order is already paid.");
  }
  if (!approved) throw refusal(409, "The supplier has not approved this order yet.");

  WalletOutcome outcome = walletOutcome(*digits);
  // A declined payment is recorded as failed and committed before the 402 is thrown. Without that
  // commit, the transaction's destructor would roll the record back.
  if (outcome == WalletOutcome::kDeclines) {
    std::string message = "The wallet " + *digits + " declined the payment (insufficient funds).";
    connection->exec(
        "INSERT INTO public.payments (order_id, msisdn, amount, currency, status, message) "
        "VALUES ($1::uuid, $2, $3::numeric, $4, 'failed', $5)",
        {orderId, *digits, total, currency, message});
    transaction.commit();
    throw refusal(402, message);
  }

  bool completes = outcome == WalletOutcome::kCompletes;
  std::string message =
      completes ? "Payment completed."
                : "A mobile money prompt was sent to " + *digits + ". Confirm it on the phone.";
  // A completing payment settles now, with a delay of 0. A pending one settles
  // paymentDelaySeconds_ later, at the settles_at that settleDuePayments looks for. The reference
  // is "MM" plus ten uppercase hex characters.
  auto payment = connection->exec(
      "INSERT INTO public.payments (order_id, msisdn, amount, currency, status, reference, "
      "message, settles_at) VALUES ($1::uuid, $2, $3::numeric, $4, $5, "
      "'MM' || upper(substr(md5(gen_random_uuid()::text), 1, 10)), $6, "
      "now() + make_interval(secs => $7::integer)) RETURNING reference",
      {orderId, *digits, total, currency, std::string(completes ? "completed" : "pending"),
       message, std::to_string(completes ? 0 : paymentDelaySeconds_)});
  std::string reference = payment.text(0, 0);
  if (status == "pending") {
    // Approved while still "pending": the approval time is the supplier's word.
    connection->exec("UPDATE public.orders SET status = 'approved' WHERE id = $1::uuid", {orderId});
  }
  // Only a completed payment confirms the order here. A pending one leaves it approved until
  // settleDuePayments runs.
  if (completes) moveOrder(*connection, orderId, OrderMove::kConfirmPayment);
  transaction.commit();
  return {{"payment",
           {{"status", completes ? "completed" : "pending"},
            {"reference", reference},
            {"message", message}}},
          {"reference", reference},
          {"total", number(total)}};
}

// Locks each due pending payment together with its order. SKIP LOCKED passes over rows another
// transaction holds, such as a payOrder in progress, instead of waiting; they are taken on a later
// run. The answer counts every row handled, failed ones included.
int PortalService::settleDuePayments() {
  auto connection = pool_.acquire();
  PgTransaction transaction(*connection);
  auto due = connection->exec(
      "SELECT p.id, p.order_id, o.status FROM public.payments p "
      "JOIN public.orders o ON o.id = p.order_id "
      "WHERE p.status = 'pending' AND p.settles_at <= now() FOR UPDATE SKIP LOCKED");
  for (int row = 0; row < due.rows(); ++row) {
    std::string paymentId = due.text(row, 0);
    std::string orderId = due.text(row, 1);
    // Only an approved order is confirmed. Any other status marks the payment failed.
    if (due.text(row, 2) == "approved") {
      connection->exec(
          "UPDATE public.payments SET status = 'completed', message = 'Payment completed.' "
          "WHERE id = $1::uuid",
          {paymentId});
      moveOrder(*connection, orderId, OrderMove::kConfirmPayment);
    } else {
      // The order was cancelled while the customer confirmed: nothing is charged.
      connection->exec(
          "UPDATE public.payments SET status = 'failed', message = 'The order was cancelled.' "
          "WHERE id = $1::uuid",
          {paymentId});
    }
  }
  // Everything settles in one transaction, so a throw from moveOrder for one order rolls back all
  // of them.
  transaction.commit();
  return due.rows();
}

}  // namespace marovi::localcloud
