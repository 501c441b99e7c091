// Small text helpers shared by the modules that read what people type. Pure functions.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace marovi {

// The text without leading and trailing white space (blanks, tabs, line breaks).
std::string trimmed(const std::string& text);

// The decimal number a field holds ("12.5", " 3 ", "1e3"), none when it holds anything else or
// nothing. Numbers pass as they are.
std::optional<double> decimalFrom(const nlohmann::json& field);

}  // namespace marovi
