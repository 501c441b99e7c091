// Password hashing with PBKDF2-HMAC-SHA-256 and a random salt per password. The stored form is
// "pbkdf2-sha256$<iterations>$<salt>$<hash>" (base64url parts). Any thread may call these.
#pragma once

#include <string>
#include <string_view>

namespace marovi::localcloud {

// A new stored form for the password. Throws marovi::Error when the random generator fails.
std::string hashPassword(std::string_view password);

// True when the password matches the stored form; false for a wrong password or a stored form
// that cannot be read.
bool verifyPassword(std::string_view password, std::string_view stored);

}  // namespace marovi::localcloud
