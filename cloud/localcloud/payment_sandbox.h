// The mobile-money sandbox of the local portal: no money moves; the wallet number alone decides
// what the "provider" does, so every path of a payment can be shown on demand.
//
//   a number ending in 9 — the wallet declines the payment;
//   a number ending in 8 — the payment waits for the customer's confirmation and completes a few
//                          seconds later (the server's payment delay);
//   any other number      — the payment completes at once.
//
// Pure functions; any thread may call them.
#pragma once

#include <optional>
#include <string>

namespace marovi::localcloud {

enum class WalletOutcome { kCompletes, kPending, kDeclines };

// The digits of a wallet number typed with spaces, dashes or a leading "+"; none when what is
// left is not 9 to 15 digits.
std::optional<std::string> walletDigits(const std::string& msisdn);

// What the sandbox provider does with a payment from these wallet digits.
WalletOutcome walletOutcome(const std::string& digits);

}  // namespace marovi::localcloud
