// Identifiers made on the device: random version-4 UUIDs, 36 lower-case characters with hyphens.
// Safe from any thread.
#pragma once

#include <string>

namespace marovi {

std::string newId();

}  // namespace marovi
