// The stored form of an operator's PIN: SHA-256 of the PIN exactly as typed, as 64 lower-case
// hexadecimal characters. Pure function; safe from any thread.
#pragma once

#include <string>

namespace marovi {

std::string hashPin(const std::string& pin);

}  // namespace marovi
