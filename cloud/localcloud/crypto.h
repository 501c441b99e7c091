// The few OpenSSL primitives the server needs: base64url, random tokens, SHA-256 and
// HMAC-SHA-256. All functions are pure or use OpenSSL's thread-safe generator; any thread may
// call them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace marovi::localcloud {

// Base64url without padding, as JWTs use it.
std::string base64UrlEncode(std::string_view bytes);
// The decoded bytes, or nullopt when the text is not base64url.
std::optional<std::string> base64UrlDecode(std::string_view text);

// `byteCount` random bytes from the system's generator, base64url-encoded. Throws
// marovi::Error when the generator fails.
std::string randomToken(size_t byteCount);

std::string sha256Hex(std::string_view data);
// Raw 32-byte MAC.
std::string hmacSha256(std::string_view key, std::string_view data);
// Compares without leaking the position of the first difference through timing.
bool constantTimeEquals(std::string_view a, std::string_view b);

}  // namespace marovi::localcloud
