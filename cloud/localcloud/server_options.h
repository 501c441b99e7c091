// Settings of one local cloud server and the API keys derived from its JWT secret.
#pragma once

#include <cstdint>
#include <string>

namespace marovi::localcloud {

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 54321;       // 0 picks a free port
  std::string conninfo;   // libpq connection string of the privileged database role
  std::string jwtSecret;  // signs access tokens and the API keys; never logged
  long maxRows = 1000;    // rows a REST request answers at most
  int64_t accessTokenSeconds = 3600;
  int64_t refreshReuseSeconds = 10;  // a used refresh token still answers within this window
  bool requireEmailConfirmation = false;
  int64_t paymentDelaySeconds = 5;  // a "pending" sandbox wallet confirms after this long
  size_t poolSize = 4;
  std::string bootstrapFile;
  std::string migrationsDir;
};

// A project API key: a JWT of the role "anon" or "service_role" signed with the secret, the same
// form the hosted service hands out. The same secret always gives the same key.
std::string mintApiKey(const std::string& role, const std::string& jwtSecret);

}  // namespace marovi::localcloud
