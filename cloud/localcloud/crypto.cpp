/*
 * Implements the header's helpers on top of OpenSSL. Base64url encoding and decoding slide a bit
 * buffer over a 64-character table, randomToken passes RAND_bytes output through the encoder, and
 * sha256Hex turns the SHA-256 digest into lowercase hex. hmacSha256 returns raw MAC bytes, which
 * callers compare with constantTimeEquals. No function keeps state between calls apart from the
 * constant alphabet.
 */
#include "cloud/localcloud/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <array>

#include "core/base/error.h"

namespace marovi::localcloud {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Maps a character back to its 6-bit value, or returns -1 for anything outside the alphabet,
// including '=' padding, so the decoder rejects padded text.
int alphabetIndex(char c) {
  auto position = kAlphabet.find(c);
  return position == std::string_view::npos ? -1 : static_cast<int>(position);
}

}  // namespace

std::string base64UrlEncode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  uint32_t buffer = 0;
  int bits = 0;
  for (unsigned char byte : bytes) {
    // At most 13 bits are ever pending (5 left over plus 8 new), so bits pushed past them are
    // already emitted and never read.
    buffer = (buffer << 8) | byte;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out.push_back(kAlphabet[(buffer >> bits) & 0x3f]);
    }
  }
  // Leftover bits are left-aligned and zero-filled into one last character, with no padding: for
  // the single byte 0x66, "Z" comes from its top 6 bits and "g" from its low 2 bits shifted up
  // (100000 = 32).
  if (bits > 0) out.push_back(kAlphabet[(buffer << (6 - bits)) & 0x3f]);
  return out;
}

std::optional<std::string> base64UrlDecode(std::string_view text) {
  std::string out;
  uint32_t buffer = 0;
  int bits = 0;
  for (char c : text) {
    int index = alphabetIndex(c);
    if (index < 0) return std::nullopt;
    buffer = (buffer << 6) | static_cast<uint32_t>(index);
    bits += 6;
    // Each 8 gathered bits become one byte. Leftover bits are dropped unchecked, so one lone
    // trailing character yields nothing.
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buffer >> bits) & 0xff));
    }
  }
  return out;
}

std::string randomToken(size_t byteCount) {
  std::string bytes(byteCount, '\0');
  // RAND_bytes takes an int length and reports success only with 1.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(byteCount)) !=
      1) {
    throw marovi::Error("the random generator failed");
  }
  return base64UrlEncode(bytes);
}

std::string sha256Hex(std::string_view data) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest.data());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char byte : digest) {
    // High nibble first, so the 32-byte digest becomes 64 characters.
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 0xf]);
  }
  return out;
}

std::string hmacSha256(std::string_view key, std::string_view data) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> mac{};
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(data.data()), data.size(), mac.data(), &length);
  // HMAC sets length to the digest size, so only that part of the EVP_MAX_MD_SIZE buffer is
  // returned.
  return std::string(reinterpret_cast<const char*>(mac.data()), length);
}

bool constantTimeEquals(std::string_view a, std::string_view b) {
  // Lengths are compared openly; only equal-length inputs reach CRYPTO_memcmp.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace marovi::localcloud
