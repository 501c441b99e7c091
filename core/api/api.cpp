/*
 * Implements the dispatcher: the session check for each access level, registration into a
 * name-keyed map, and the call path that turns every outcome into either a result object or an
 * error object. The access check runs before the handler, so a refused call never reaches it.
 * callRequest parses a raw body and forwards to call, so both entry points answer in the same
 * shape.
 */
#include "core/api/api.h"

#include <exception>

#include "core/base/error.h"
#include "core/base/log.h"

namespace marovi {
namespace {

// A status of 0 means none and is left out. For example, ("boom") gives
// {"error":{"message":"boom"}}, and ("x", 401) adds "status": 401 beside the message.
Json errorReply(const std::string& message, int status = 0) {
  Json error = {{"message", message}};
  if (status != 0) error["status"] = status;
  return {{"error", error}};
}

}  // namespace

std::optional<std::string> Access::refusal(const AuthStore* session) const {
  switch (level_) {
    case Level::None:
      return std::nullopt;
    case Level::SignedIn:
      if (session && session->isSignedIn()) return std::nullopt;
      return kSignInFirstMessage;
    case Level::Admin:
      if (session && session->isAdmin()) return std::nullopt;
      // A signed-in non-administrator is told the method is for administrators. Nobody signed in,
      // including a null session, is told to sign in first, so the user learns the step they lack
      // first.
      return session && session->isSignedIn() ? kAdminOnlyMessage : kSignInFirstMessage;
    case Level::Named:
      if (session && session->can(permission_)) return std::nullopt;
      return session && session->isSignedIn() ? kNoPermissionMessage : kSignInFirstMessage;
  }
  // Reached only if level_ holds a value outside the four cases; it answers the general refusal.
  return kNoPermissionMessage;
}

void Api::add(const std::string& method, Access access, Handler handler) {
  // emplace leaves the map unchanged and reports false when the name already exists, so the first
  // handler stays and the duplicate throws.
  if (!handlers_.emplace(method, Entry{access, std::move(handler)}).second) {
    throw Error("Api method registered twice: " + method);
  }
}

Json Api::call(const std::string& method, const Json& params) const {
  auto found = handlers_.find(method);
  if (found == handlers_.end()) return errorReply("Unknown method: " + method);
  try {
    // The access check sits inside the try, so a throw while reading the session also becomes an
    // error reply.
    if (auto refused = found->second.access.refusal(session_)) return errorReply(*refused);
    // Null parameters become an empty object, so every Args lookup simply finds nothing.
    const Json& args = params.is_null() ? Json::object() : params;
    return {{"result", found->second.handler(Args(args))}};
  } catch (const Error& e) {
    return errorReply(e.what(), e.status());
  } catch (const std::exception& e) {
    logger().error("{} failed: {}", method, e.what());
    return errorReply(e.what());
  } catch (...) {
    logger().error("{} failed with an unknown exception", method);
    return errorReply("Unexpected error");
  }
}

Json Api::callRequest(const std::string& body) const {
  // With exceptions off, invalid text parses to a discarded value, which is not an object. So "not
  // json" falls into the malformed reply below.
  Json request = Json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (!request.is_object() || !request.contains("method") || !request["method"].is_string()) {
    return errorReply("Malformed request: expected {\"method\": text, \"params\": object}");
  }
  // A missing "params" member becomes {}; a present one passes to call as it stands.
  Json params = request.value("params", Json::object());
  return call(request["method"].get<std::string>(), params);
}

std::vector<std::pair<std::string, Access>> Api::methods() const {
  std::vector<std::pair<std::string, Access>> list;
  for (const auto& [name, entry] : handlers_) list.emplace_back(name, entry.access);
  return list;
}

}  // namespace marovi
