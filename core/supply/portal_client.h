// PortalClient — requests to the vendor's web portal (base URL: MAROVI_PORTAL_URL, else the
// build setting), each carrying "Authorization: Bearer <access token of the cloud session>" and,
// with a body, "Content-Type: application/json". Answers every response the portal gave,
// whatever its status; throws marovi::Error (NoNetwork) only when no answer came.
// Thread-safe, as its transport is.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/base/http_transport.h"

namespace marovi {

// The cloud session's access token (refreshed first when forced or about to expire), none when
// the device is not linked. CloudSession::getAccessToken in the application; fakes in tests.
using AccessTokenSource = std::function<std::optional<std::string>(bool forceRefresh)>;

class PortalClient {
 public:
  PortalClient(HttpTransport& http, std::string baseUrl)
      : http_(http), baseUrl_(std::move(baseUrl)) {}

  // `path` starts with "/" and may carry an already encoded query.
  HttpResponse send(const std::string& method, const std::string& path, const std::string& token,
                    const std::optional<nlohmann::json>& body = std::nullopt);

 private:
  HttpTransport& http_;
  const std::string baseUrl_;
};

bool succeeded(const HttpResponse& response);

// The answer's body as JSON; throws marovi::Error when it is not JSON.
nlohmann::json portalBody(const HttpResponse& response);

// What a refused answer says: its body's `error` text when there is one, else `fallback`.
std::string portalRefusal(const HttpResponse& response, const std::string& fallback);

}  // namespace marovi
