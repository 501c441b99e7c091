/*
 * Checks base64Decode on each padding length, including zero and 255 bytes. It also checks that
 * bad lengths, misplaced padding, blanks, the URL-safe alphabet and a trailing newline are
 * refused.
 */
#include "core/base/base64.h"

#include <gtest/gtest.h>

namespace marovi {
namespace {

TEST(Base64Test, DecodesEachPaddingLength) {
  EXPECT_EQ(base64Decode(""), "");
  EXPECT_EQ(base64Decode("TQ=="), "M");
  EXPECT_EQ(base64Decode("TWE="), "Ma");
  EXPECT_EQ(base64Decode("TWFy"), "Mar");
  EXPECT_EQ(base64Decode("AP8A/w=="), std::string("\x00\xff\x00\xff", 4));
}

TEST(Base64Test, RefusesTextThatIsNotBase64) {
  for (const char* text : {"TWF", "TW=y", "T===", "====", "TW E", "TW-_", "TWFy\n"}) {
    EXPECT_FALSE(base64Decode(text).has_value()) << text;
  }
}

}  // namespace
}  // namespace marovi
