/*
 * Hashes and checks passwords with PBKDF2-HMAC-SHA-256 through OpenSSL. hashPassword draws a fresh
 * salt for each call, derives 32 bytes at the fixed iteration count, and joins the scheme, count,
 * salt and base64url hash with '$'. verifyPassword splits a stored form back into those four parts
 * and takes the iteration count from the form itself, not from kIterations. It then re-derives the
 * hash and compares it in constant time.
 */
#include "cloud/localcloud/password_hash.h"

#include <openssl/evp.h>

#include <vector>

#include "cloud/localcloud/crypto.h"
#include "core/base/error.h"

namespace marovi::localcloud {
namespace {

constexpr int kIterations = 100000;
constexpr size_t kHashBytes = 32;
constexpr std::string_view kScheme = "pbkdf2-sha256";

// Any answer from OpenSSL other than 1 throws. The salt is fed as its text bytes, exactly as it
// appears in the stored form.
std::string derive(std::string_view password, std::string_view salt, int iterations) {
  std::string out(kHashBytes, '\0');
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                        reinterpret_cast<const unsigned char*>(salt.data()),
                        static_cast<int>(salt.size()), iterations, EVP_sha256(),
                        static_cast<int>(kHashBytes),
                        reinterpret_cast<unsigned char*>(out.data())) != 1) {
    throw marovi::Error("password hashing failed");
  }
  return out;
}

// Splits on every '$' and keeps empty pieces, so "a$$b" gives "a", "", "b". Text without '$' gives
// one part, which fails the four-part check.
std::vector<std::string_view> splitDollar(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t at; (at = text.find('$', start)) != std::string_view::npos; start = at + 1) {
    parts.push_back(text.substr(start, at - start));
  }
  parts.push_back(text.substr(start));
  return parts;
}

}  // namespace

std::string hashPassword(std::string_view password) {
  std::string salt = randomToken(16);
  return std::string(kScheme) + "$" + std::to_string(kIterations) + "$" + salt + "$" +
         base64UrlEncode(derive(password, salt, kIterations));
}

bool verifyPassword(std::string_view password, std::string_view stored) {
  auto parts = splitDollar(stored);
  if (parts.size() != 4 || parts[0] != kScheme) return false;
  int iterations = 0;
  try {
    // std::stoi reads a leading number and throws on text that has none or on a number out of
    // range. Either throw makes the form unreadable, so the answer is false.
    iterations = std::stoi(std::string(parts[1]));
  } catch (...) {
    return false;
  }
  if (iterations <= 0) return false;
  // A hash part that does not decode gives no value, and the && answers false without deriving
  // anything.
  auto expected = base64UrlDecode(parts[3]);
  return expected && constantTimeEquals(derive(password, parts[2], iterations), *expected);
}

}  // namespace marovi::localcloud
