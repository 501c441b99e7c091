// Args — the one reader of an Api call's parameters (a JSON object; null reads as {}). Every
// handler reads its parameters through it, so a wrong or missing parameter always answers in one
// style: "Missing <kind> parameter: <name>" when a required one is absent or of another type, and
// "Parameter must be <kind>: <name>" when an optional one is present with another type. Both are
// marovi::Error of kind InvalidInput. Optional readers treat an absent member and null alike.
//
// Thread safety: a value type over a JSON object the caller keeps alive.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace marovi {

class Args {
 public:
  explicit Args(const nlohmann::json& params) : params_(params) {}

  std::string text(const char* name) const;
  std::optional<std::string> optionalText(const char* name) const;
  bool flag(const char* name) const;
  std::int64_t integer(const char* name) const;
  std::optional<std::int64_t> optionalInteger(const char* name) const;
  double number(const char* name) const;
  std::optional<double> optionalNumber(const char* name) const;
  std::vector<std::string> texts(const char* name) const;
  // Any JSON value, null when absent.
  nlohmann::json value(const char* name) const;

  const nlohmann::json& all() const { return params_; }

 private:
  const nlohmann::json* find(const char* name) const;

  const nlohmann::json& params_;
};

}  // namespace marovi
