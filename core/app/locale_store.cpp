/*
 * Reads and writes the interface language as a small JSON record in the key-value store. Any value
 * other than "sw", and any absent or malformed record, reads as "en".
 */
#include "core/app/locale_store.h"

#include <nlohmann/json.hpp>

#include "core/base/error.h"

namespace marovi {

std::string readLocale(KvStore& kv) {
  auto stored = kv.get(kLocaleKey);
  if (!stored) return "en";
  // Parsing without exceptions gives a discarded value on bad text, which then fails the object
  // check below.
  auto record = nlohmann::json::parse(*stored, nullptr, false);
  if (!record.is_object()) return "en";
  auto state = record.find("state");
  if (state == record.end() || !state->is_object()) return "en";
  return state->value("locale", "") == "sw" ? "sw" : "en";
}

void writeLocale(KvStore& kv, const std::string& locale) {
  if (locale != "en" && locale != "sw") throw Error("Unknown language: " + locale);
  nlohmann::json record = {{"state", {{"locale", locale}}}, {"version", 0}};
  kv.set(kLocaleKey, record.dump());
}

}  // namespace marovi
