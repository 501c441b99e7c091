/*
 * Sends requests to the portal with a bearer token, adding a JSON body only when one is given.
 * Helpers classify the answer's status and read its body or refusal text.
 */
#include "core/supply/portal_client.h"

#include "core/base/error.h"
#include "core/base/json_fields.h"

namespace marovi {

HttpResponse PortalClient::send(const std::string& method, const std::string& path,
                                const std::string& token,
                                const std::optional<nlohmann::json>& body) {
  HttpRequest request;
  request.method = method;
  request.url = baseUrl_ + path;
  request.headers["Authorization"] = "Bearer " + token;
  // Without a body, as in a GET, no Content-Type is set.
  if (body) {
    request.headers["Content-Type"] = "application/json";
    request.body = body->dump();
  }
  return http_.send(request);
}

bool succeeded(const HttpResponse& response) {
  // Any 2xx status counts as success.
  return response.status >= 200 && response.status < 300;
}

nlohmann::json portalBody(const HttpResponse& response) {
  // Parsing without exceptions marks bad JSON as discarded instead of throwing.
  auto body = nlohmann::json::parse(response.body, nullptr, false);
  if (body.is_discarded()) {
    throw Error("The portal's answer could not be read (status " +
                    std::to_string(response.status) + ").",
                ErrorKind::Failed);
  }
  return body;
}

std::string portalRefusal(const HttpResponse& response, const std::string& fallback) {
  auto body = nlohmann::json::parse(response.body, nullptr, false);
  std::string error = textOf(body, "error");
  // An empty or missing error text gives the caller's fallback.
  return error.empty() ? fallback : error;
}

}  // namespace marovi
