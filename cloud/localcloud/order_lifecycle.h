// The life of a purchase order on the server: pending → approved → confirmed (paid) → shipped →
// delivered, or cancelled before payment. Each move stamps the matching time column (and, through
// the trigger, `updated_at`, so devices pull the change) and leaves a notification for the buyer
// pharmacy's account. Runs on the caller's connection, inside the caller's transaction; one
// connection is used by one thread at a time.
#pragma once

#include <string>

#include "cloud/localcloud/pg.h"

namespace marovi::localcloud {

enum class OrderMove { kApprove, kConfirmPayment, kShip, kDeliver, kCancel };

// Parses "approve", "ship", "deliver" or "cancel" (the supplier's moves; payment confirms
// orders by itself). Throws marovi::Error for any other word.
OrderMove supplierMoveNamed(const std::string& word);

// Moves the order (locked by the caller or not) and notifies its pharmacy. Answers the order's
// reference. Throws marovi::Error (NotFound) for an unknown order and (Refused, 409) when the
// order's status does not allow the move, e.g. shipping an order that is not paid.
std::string moveOrder(PgConnection& connection, const std::string& orderId, OrderMove move);

// Adds a notification of `kind` ("order" or "payment") for the account that owns the order's
// buyer branch.
void notifyBuyer(PgConnection& connection, const std::string& orderId, const std::string& kind,
                 const std::string& title, const std::string& body);

}  // namespace marovi::localcloud
