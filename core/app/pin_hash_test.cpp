/*
 * Checks hashPin against fixed expected digests, the empty PIN included, and checks that a leading
 * space changes the hash.
 */
#include "core/app/pin_hash.h"

#include <gtest/gtest.h>

namespace marovi {
namespace {

TEST(HashPin, IsLowerCaseSha256OfThePinExactlyAsTyped) {
  EXPECT_EQ(hashPin("1234"), "03ac674216f3e15c761ee1a5e255f067953623c8b388b4459e13f978d7c846f4");
  EXPECT_EQ(hashPin(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_NE(hashPin(" 1234"), hashPin("1234"));  // never trimmed
}

}  // namespace
}  // namespace marovi
