// The vendor portal's API under /api/marketplace/, on the cloud's own data and for the same
// signed-in users (the Bearer access token of the auth API):
//
//   GET   products                    -> {products: [catalogue item]} (active offers)
//   GET   connections?branchId=       -> {connections: [{id, supplierName, status, requestedAt}]}
//   PATCH connections {connectionId, status: "approved"|"rejected"} -> {connection}
//   POST  checkout {buyerBranchId, items: [{catalogId, quantity}], msisdn}
//                                     -> {orderId, orderRef, total, currency, message}
//   POST  pay-order {orderId, msisdn} -> {payment: {status, reference, message}, reference, total}
//
// The portal is trusted with the whole database, so it checks every right itself: the caller
// must own the branch (or the order's branch) named in the request (403 otherwise); prices come
// from `supplier_catalog`, never from the request; an order and its lines are written in one
// transaction. Paying is idempotent per order: at most one live payment per order exists, so a
// retried or repeated payment is refused (409) and never charged twice. Refusals answer
// {error: message} with a 4xx status. Safe to use from any thread.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "cloud/localcloud/db_pool.h"

namespace marovi::localcloud {

struct PortalRequest {
  std::string method;         // GET, POST or PATCH
  std::string route;          // the path after /api/marketplace/
  std::string authorization;  // Authorization header value
  std::multimap<std::string, std::string> params;
  std::string body;
};

struct PortalResponse {
  int status = 200;
  nlohmann::json body;
};

class PortalService {
 public:
  // `paymentDelaySeconds`: how long a payment from a "pending" sandbox wallet waits.
  PortalService(DbPool& pool, std::string jwtSecret, int64_t paymentDelaySeconds)
      : pool_(pool), jwtSecret_(std::move(jwtSecret)), paymentDelaySeconds_(paymentDelaySeconds) {}

  // Never throws: a refusal or failure becomes {error} with its status (503 when the database
  // cannot be reached).
  PortalResponse handle(const PortalRequest& request);

  // Completes the waiting payments whose time has come and confirms their orders. Answers how
  // many were settled. Throws DbError.
  int settleDuePayments();

 private:
  PortalResponse dispatch(const std::string& userId, const PortalRequest& request);
  nlohmann::json products();
  nlohmann::json connections(const std::string& userId, const std::string& branchId);
  nlohmann::json answerConnection(const std::string& userId, const nlohmann::json& body);
  nlohmann::json checkout(const std::string& userId, const nlohmann::json& body);
  nlohmann::json payOrder(const std::string& userId, const nlohmann::json& body);
  std::string callerUserId(const std::string& authorization) const;

  DbPool& pool_;
  const std::string jwtSecret_;
  const int64_t paymentDelaySeconds_;
};

}  // namespace marovi::localcloud
