/*
 * Checks walletDigits on a table of typed numbers, both kept and rejected, and checks
 * walletOutcome for each last-digit outcome.
 */
#include "cloud/localcloud/payment_sandbox.h"

#include <gtest/gtest.h>

namespace marovi::localcloud {
namespace {

// After stripping, the "+255-…" number keeps twelve digits, inside the 9 to 15 range. The short
// and long cases keep five and sixteen digits, outside it.
TEST(PaymentSandboxTest, WalletNumbersAreDigitsTypedFreely) {
  struct Case {
    std::string typed;
    std::optional<std::string> digits;
  } cases[] = {
      {"0712 345 670", "0712345670"},
      {"+255-712-345-678", "255712345678"},
      {"07123", std::nullopt},              // too short
      {"0712345670123456", std::nullopt},   // too long
      {"0712a45670", std::nullopt},         // a letter
      {"0712+345670", std::nullopt},        // a plus inside
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(walletDigits(c.typed), c.digits) << c.typed;
}

TEST(PaymentSandboxTest, TheLastDigitDecidesTheOutcome) {
  // Both 0 and 1 complete; only 8 and 9 take other paths.
  EXPECT_EQ(walletOutcome("0712345670"), WalletOutcome::kCompletes);
  EXPECT_EQ(walletOutcome("0712345671"), WalletOutcome::kCompletes);
  EXPECT_EQ(walletOutcome("0712345678"), WalletOutcome::kPending);
  EXPECT_EQ(walletOutcome("0712345679"), WalletOutcome::kDeclines);
}

}  // namespace
}  // namespace marovi::localcloud
