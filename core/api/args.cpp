/*
 * Implements the Args readers over a shared lookup. Null counts as absent, a missing parameter
 * throws "Missing", and a present one of the wrong type throws "Parameter must be". Both errors
 * are of kind InvalidInput.
 */
#include "core/api/args.h"

#include "core/base/error.h"

namespace marovi {
namespace {

[[noreturn]] void missing(const char* kind, const char* name) {
  throw Error(std::string("Missing ") + kind + " parameter: " + name, ErrorKind::InvalidInput);
}

[[noreturn]] void wrongType(const char* kind, const char* name) {
  throw Error(std::string("Parameter must be ") + kind + ": " + name, ErrorKind::InvalidInput);
}

}  // namespace

// A non-object parameter value yields nothing for every name, so required readers report the
// parameter as missing.
const nlohmann::json* Args::find(const char* name) const {
  if (!params_.is_object()) return nullptr;
  auto found = params_.find(name);
  // A member set to null counts as absent, so optional readers answer nullopt and required ones
  // throw "Missing".
  return found == params_.end() || found->is_null() ? nullptr : &*found;
}

std::string Args::text(const char* name) const {
  const auto* found = find(name);
  if (!found) missing("text", name);
  if (!found->is_string()) wrongType("text", name);
  return found->get<std::string>();
}

std::optional<std::string> Args::optionalText(const char* name) const {
  const auto* found = find(name);
  if (!found) return std::nullopt;
  if (!found->is_string()) wrongType("text", name);
  return found->get<std::string>();
}

bool Args::flag(const char* name) const {
  const auto* found = find(name);
  if (!found) missing("true/false", name);
  if (!found->is_boolean()) wrongType("true/false", name);
  return found->get<bool>();
}

std::int64_t Args::integer(const char* name) const {
  auto value = optionalInteger(name);
  if (!value) missing("whole number", name);
  return *value;
}

std::optional<std::int64_t> Args::optionalInteger(const char* name) const {
  const auto* found = find(name);
  if (!found) return std::nullopt;
  if (found->is_number_integer()) return found->get<std::int64_t>();
  // A float is accepted when it holds a whole value. For example, 3.0 gives 3 and 3.5 throws "must
  // be whole number".
  if (found->is_number_float()) {
    double number = found->get<double>();
    auto whole = static_cast<std::int64_t>(number);
    if (static_cast<double>(whole) == number) return whole;
  }
  // Reached for strings, booleans, arrays, objects and fractional floats; it throws and never
  // returns.
  wrongType("whole number", name);
}

double Args::number(const char* name) const {
  auto value = optionalNumber(name);
  if (!value) missing("number", name);
  return *value;
}

std::optional<double> Args::optionalNumber(const char* name) const {
  const auto* found = find(name);
  if (!found) return std::nullopt;
  // Integers are accepted too and read as doubles, so 4 gives 4.0.
  if (!found->is_number()) wrongType("number", name);
  return found->get<double>();
}

std::vector<std::string> Args::texts(const char* name) const {
  const auto* found = find(name);
  if (!found) missing("list", name);
  // "list" names the missing case, and any non-array or non-text item gets the longer "a list of
  // texts".
  if (!found->is_array()) wrongType("a list of texts", name);
  std::vector<std::string> list;
  for (const auto& item : *found) {
    if (!item.is_string()) wrongType("a list of texts", name);
    list.push_back(item.get<std::string>());
  }
  return list;
}

// Returns the member itself. A missing or null member gives JSON null without throwing.
nlohmann::json Args::value(const char* name) const {
  const auto* found = find(name);
  return found ? *found : nlohmann::json(nullptr);
}

}  // namespace marovi
