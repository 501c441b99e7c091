/*
 * Turns one request body into reply text by calling the Api and converting any exception into an
 * error object, so the caller always gets JSON text.
 */
#include "host/rpc.h"

#include <exception>

#include "core/base/log.h"

namespace marovi::host {

std::string answerRpc(const Api& api, const std::string& body) noexcept {
  try {
    // The replace handler substitutes U+FFFD for invalid UTF-8 instead of letting dump throw.
    return api.callRequest(body).dump(-1, ' ', false, Json::error_handler_t::replace);
  } catch (const std::exception& e) {
    logger().error("rpc failed: {}", e.what());
    return Json{{"error", {{"message", e.what()}}}}.dump(-1, ' ', false,
                                                         Json::error_handler_t::replace);
  } catch (...) {
    logger().error("rpc failed with an unknown exception");
    return R"({"error":{"message":"Unexpected error"}})";
  }
}

}  // namespace marovi::host
