// Small readers of JSON objects that came from outside (cloud rows, stored records): a member of
// the wrong type or a missing member reads as the fallback, never throws. Pure functions.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace marovi {

// The member as text, "" when absent or not text.
inline std::string textOf(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return {};
  auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The member, or `fallback` when absent or null.
inline nlohmann::json valueOr(const nlohmann::json& object, const char* key,
                              const nlohmann::json& fallback) {
  if (!object.is_object()) return fallback;
  auto found = object.find(key);
  return found == object.end() || found->is_null() ? fallback : *found;
}

// The member, or null.
inline nlohmann::json valueOrNull(const nlohmann::json& object, const char* key) {
  return valueOr(object, key, nullptr);
}

// 1 when the member is true or a non-zero number, else 0 (SQLite's flags).
inline int flagOf(const nlohmann::json& object, const char* key) {
  const nlohmann::json value = valueOrNull(object, key);
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_number()) return value.get<double>() != 0 ? 1 : 0;
  return 0;
}

}  // namespace marovi
