// jsonText — a JSON value as the text of an answer. Error messages quote the request (a filter
// value, a column name), which may hold bytes that are not UTF-8; they are replaced rather than
// failing the answer.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace marovi::localcloud {

inline std::string jsonText(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace marovi::localcloud
