/*
 * Trims white space and reads decimal numbers out of JSON fields that hold either numbers or typed
 * text.
 */
#include "core/base/text.h"

#include <cmath>
#include <cstdlib>

namespace marovi {

std::string trimmed(const std::string& text) {
  constexpr const char* kSpace = " \t\n\r\f\v";
  auto first = text.find_first_not_of(kSpace);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

std::optional<double> decimalFrom(const nlohmann::json& field) {
  if (field.is_number()) return field.get<double>();
  if (!field.is_string()) return std::nullopt;
  std::string text = trimmed(field.get<std::string>());
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  // The whole trimmed text must be used, so "12abc" gives none; "inf" and "nan" are refused by the
  // finiteness check.
  if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace marovi
