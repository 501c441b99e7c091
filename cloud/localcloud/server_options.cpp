#include "cloud/localcloud/server_options.h"

#include "cloud/localcloud/jwt.h"

namespace marovi::localcloud {

std::string mintApiKey(const std::string& role, const std::string& jwtSecret) {
  // Fixed issue time so the key is stable across restarts; valid for a hundred years.
  constexpr int64_t kIssuedAt = 1700000000;
  return signJwt({{"iss", "marovi-localcloud"},
                  {"role", role},
                  {"iat", kIssuedAt},
                  {"exp", kIssuedAt + int64_t{100} * 365 * 24 * 3600}},
                 jwtSecret);
}

}  // namespace marovi::localcloud
