#include "core/api/api.h"

#include <exception>

#include "core/base/error.h"
#include "core/base/log.h"

namespace marovi {
namespace {

Json errorReply(const std::string& message, int status = 0) {
  Json error = {{"message", message}};
  if (status != 0) error["status"] = status;
  return {{"error", error}};
}

}  // namespace

void Api::add(const std::string& method, Handler handler) {
  if (!handlers_.emplace(method, std::move(handler)).second) {
    throw Error("Api method registered twice: " + method);
  }
}

Json Api::call(const std::string& method, const Json& params) const {
  auto found = handlers_.find(method);
  if (found == handlers_.end()) return errorReply("Unknown method: " + method);
  try {
    const Json& args = params.is_null() ? Json::object() : params;
    return {{"result", found->second(args)}};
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
  Json request = Json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (!request.is_object() || !request.contains("method") || !request["method"].is_string()) {
    return errorReply("Malformed request: expected {\"method\": text, \"params\": object}");
  }
  Json params = request.value("params", Json::object());
  return call(request["method"].get<std::string>(), params);
}

std::string requireString(const Json& params, const char* name) {
  auto found = params.find(name);
  if (found == params.end() || !found->is_string()) {
    throw Error(std::string("Missing text parameter: ") + name);
  }
  return found->get<std::string>();
}

}  // namespace marovi
