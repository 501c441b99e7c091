/*
 * Hashes a PIN with SHA-256 and writes the 32-byte digest as 64 lower-case hex characters.
 */
#include "core/app/pin_hash.h"

#include <openssl/sha.h>

namespace marovi {

std::string hashPin(const std::string& pin) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(pin.data()), pin.size(), digest);
  static const char* kHex = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * SHA256_DIGEST_LENGTH);
  for (unsigned char byte : digest) {
    // High nibble first, then low, so each byte becomes two characters.
    hex += kHex[byte >> 4];
    hex += kHex[byte & 15];
  }
  return hex;
}

}  // namespace marovi
