/*
 * Strips a typed wallet number down to its digits and picks the sandbox outcome from the last
 * digit.
 */
#include "cloud/localcloud/payment_sandbox.h"

#include <cctype>

namespace marovi::localcloud {

std::optional<std::string> walletDigits(const std::string& msisdn) {
  std::string digits;
  for (size_t i = 0; i < msisdn.size(); ++i) {
    char c = msisdn[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digits += c;
    } else if (!(c == ' ' || c == '-' || (c == '+' && digits.empty()))) {
      return std::nullopt;
    }
  }
  if (digits.size() < 9 || digits.size() > 15) return std::nullopt;
  return digits;
}

WalletOutcome walletOutcome(const std::string& digits) {
  // Empty digits count as ending in '0', so they complete.
  char last = digits.empty() ? '0' : digits.back();
  if (last == '9') return WalletOutcome::kDeclines;
  if (last == '8') return WalletOutcome::kPending;
  return WalletOutcome::kCompletes;
}

}  // namespace marovi::localcloud
