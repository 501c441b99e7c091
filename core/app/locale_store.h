// The language of the interface, "en" (the default) or "sw", kept across restarts in the
// key-value store as the record "marovi-locale": {"state":{"locale":"sw"},"version":0}.
// Thread-safe, as KvStore is.
#pragma once

#include <string>

#include "core/data/kv_store.h"

namespace marovi {

inline constexpr const char* kLocaleKey = "marovi-locale";

// The stored locale; "en" when the record is absent or unreadable.
std::string readLocale(KvStore& kv);

// Stores "sw" or "en"; any other code throws marovi::Error.
void writeLocale(KvStore& kv, const std::string& locale);

}  // namespace marovi
