/*
 * Checks the HS256 token helpers and the password hasher. A round trip of signed claims must
 * verify. Tokens that are expired, signed with another secret, carrying swapped claims, not in
 * three parts, or naming another algorithm must each raise their own JwtError kind. Stored hashes
 * must verify only the exact password, differ between two hashes of one password, and not contain
 * the password.
 */
#include "cloud/localcloud/jwt.h"

#include <gtest/gtest.h>

#include "cloud/localcloud/password_hash.h"

namespace marovi::localcloud {
namespace {

constexpr const char* kSecret = "a-test-secret-that-is-long-enough-for-hs256";

TEST(JwtTest, SignedClaimsVerifyWithTheSameSecret) {
  auto token = signJwt({{"sub", "u1"}, {"role", "authenticated"}, {"exp", 2000}}, kSecret);
  auto claims = verifyJwt(token, kSecret, 1999);
  EXPECT_EQ(claims["sub"], "u1");
  EXPECT_EQ(claims["role"], "authenticated");
}

TEST(JwtTest, RefusesExpiredForgedAndMalformedTokens) {
  auto token = signJwt({{"sub", "u1"}, {"exp", 2000}}, kSecret);
  // Runs one verification and returns the kind of JwtError it throws; if the token is accepted
  // instead, it records a test failure and returns kMalformed.
  auto kindOf = [](auto verify) {
    try {
      verify();
    } catch (const JwtError& error) {
      return error.kind();
    }
    ADD_FAILURE() << "token was accepted";
    return JwtError::Kind::kMalformed;
  };
  EXPECT_EQ(kindOf([&] { verifyJwt(token, kSecret, 2000); }), JwtError::Kind::kExpired);
  EXPECT_EQ(kindOf([&] { verifyJwt(token, "another-secret", 1000); }),
            JwtError::Kind::kBadSignature);
  // Same header and signature, claims swapped for a different user.
  auto forged = token.substr(0, token.find('.') + 1) +
                signJwt({{"sub", "u2"}, {"exp", 2000}}, "x").substr(token.find('.') + 1);
  // Keeps the forged header and claims but restores the genuine signature, so only the signature
  // check can reject the token.
  forged = forged.substr(0, forged.rfind('.')) + token.substr(token.rfind('.'));
  EXPECT_EQ(kindOf([&] { verifyJwt(forged, kSecret, 1000); }), JwtError::Kind::kBadSignature);
  EXPECT_EQ(kindOf([&] { verifyJwt("not-a-token", kSecret, 1000); }), JwtError::Kind::kMalformed);
  // "alg":"none" must never be accepted.
  EXPECT_EQ(kindOf([&] { verifyJwt("eyJhbGciOiJub25lIn0.eyJzdWIiOiJ1MSJ9.", kSecret, 1000); }),
            JwtError::Kind::kBadSignature);
}

TEST(PasswordHashTest, VerifiesOnlyTheHashedPasswordAndSaltsEachHash) {
  auto stored = hashPassword("correct horse");
  EXPECT_TRUE(verifyPassword("correct horse", stored));
  EXPECT_FALSE(verifyPassword("correct horsE", stored));
  // A stored value in the hash format but with malformed fields must be refused; a throw would
  // fail the test.
  EXPECT_FALSE(verifyPassword("correct horse", "pbkdf2-sha256$x$y$z"));
  EXPECT_NE(stored, hashPassword("correct horse"));
  EXPECT_EQ(stored.find("correct"), std::string::npos);
}

}  // namespace
}  // namespace marovi::localcloud
