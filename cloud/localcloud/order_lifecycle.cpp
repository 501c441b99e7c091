/*
 * Moves an order between statuses through a fixed rule table that lists each move's allowed start
 * statuses, target status, timestamp column and buyer notification. moveOrder locks the order row,
 * checks its status, sets the new status and timestamp, then notifies the buyer with the order
 * reference in the title. supplierMoveNamed maps a supplier's word to any move except payment
 * confirmation.
 */
#include "cloud/localcloud/order_lifecycle.h"

#include <vector>

namespace marovi::localcloud {
namespace {

struct MoveRule {
  OrderMove move;
  const char* word;
  std::vector<std::string> from;  // statuses the move starts from
  const char* to;
  const char* stampColumn;  // fixed names only: never outside input
  const char* kind;
  const char* title;  // "{ref}" is the order reference
  const char* body;
};

const std::vector<MoveRule>& rules() {
  // Built once on first use; cancel starts only from pending or approved, so a confirmed order
  // cannot be cancelled.
  static const std::vector<MoveRule> table = {
      {OrderMove::kApprove, "approve", {"pending"}, "approved", "supplier_approved_at", "order",
       "Order {ref} approved", "The supplier approved the order. It can be paid now."},
      {OrderMove::kConfirmPayment, "confirm", {"approved"}, "confirmed", "confirmed_at",
       "payment", "Order {ref} paid", "The mobile money payment completed. The supplier will ship "
       "the order."},
      {OrderMove::kShip, "ship", {"confirmed"}, "shipped", "shipped_at", "order",
       "Order {ref} shipped", "The supplier shipped the order."},
      {OrderMove::kDeliver, "deliver", {"shipped"}, "delivered", "delivered_at", "order",
       "Order {ref} delivered", "The order was delivered."},
      {OrderMove::kCancel, "cancel", {"pending", "approved"}, "cancelled", "cancelled_at", "order",
       "Order {ref} cancelled", "The supplier cancelled the order."},
  };
  return table;
}

const MoveRule& ruleFor(OrderMove move) {
  for (const auto& rule : rules()) {
    if (rule.move == move) return rule;
  }
  throw marovi::Error("unknown order move");
}

std::string withReference(std::string text, const std::string& reference) {
  auto at = text.find("{ref}");
  if (at != std::string::npos) text.replace(at, 5, reference);
  return text;
}

}  // namespace

OrderMove supplierMoveNamed(const std::string& word) {
  for (const auto& rule : rules()) {
    // The payment move's word "confirm" is skipped, so it gets the same InvalidInput error as an
    // unknown word.
    if (rule.word == word && rule.move != OrderMove::kConfirmPayment) return rule.move;
  }
  throw marovi::Error("unknown order action \"" + word + "\" (approve, ship, deliver, cancel)",
                      marovi::ErrorKind::InvalidInput);
}

std::string moveOrder(PgConnection& connection, const std::string& orderId, OrderMove move) {
  const MoveRule& rule = ruleFor(move);
  // The FOR UPDATE lock lasts only as long as the caller's transaction, which keeps two moves from
  // both passing the status check.
  auto current = connection.exec(
      "SELECT order_reference, status FROM public.orders WHERE id = $1::uuid FOR UPDATE",
      {orderId});
  if (current.rows() == 0) throw marovi::Error("Order not found", marovi::ErrorKind::NotFound);
  std::string reference = current.text(0, 0);
  std::string status = current.text(0, 1);
  bool allowed = false;
  // For ship on a pending order nothing matches and the 409 reads "Order R is pending; it cannot
  // be shipped now."
  for (const auto& from : rule.from) allowed = allowed || from == status;
  if (!allowed) {
    throw marovi::Error(
        "Order " + reference + " is " + status + "; it cannot be " + rule.to + " now.", 409);
  }
  connection.exec(std::string("UPDATE public.orders SET status = $2, ") + rule.stampColumn +
                      " = now() WHERE id = $1::uuid",
                  {orderId, std::string(rule.to)});
  notifyBuyer(connection, orderId, rule.kind, withReference(rule.title, reference), rule.body);
  return reference;
}

void notifyBuyer(PgConnection& connection, const std::string& orderId, const std::string& kind,
                 const std::string& title, const std::string& body) {
  // Inserts one row per order joined to its buyer branch's account; with no match, nothing is
  // inserted and no error is raised.
  connection.exec(
      "INSERT INTO public.notifications (account_id, kind, title, body, route, admin_only) "
      "SELECT b.account_id, $2, $3, $4, '/orders', true FROM public.orders o "
      "JOIN public.branches b ON b.id = o.buyer_branch_id WHERE o.id = $1::uuid",
      {orderId, kind, title, body});
}

}  // namespace marovi::localcloud
