// The `/rpc` endpoint shared by both transports: a request body {"method", "params"} in, the
// Api's reply as JSON text out.
// Thread safety: as the Api's — safe from many threads at once; a call may block (long polls).
#pragma once

#include <string>

#include "core/api/api.h"

namespace marovi::host {

inline constexpr const char* kRpcPath = "/rpc";

// The Api's answer to the body as JSON text: {"result": ...} or {"error": {"message": ...}}.
// Never throws; text that is not valid UTF-8 is replaced rather than failing the reply.
std::string answerRpc(const Api& api, const std::string& body) noexcept;

}  // namespace marovi::host
