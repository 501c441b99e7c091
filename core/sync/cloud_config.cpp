/*
 * Resolves the cloud URL and anonymous key, each from its environment variable when set and
 * non-empty, else from the build default. configured() rejects a value that is empty or contains
 * "placeholder" anywhere.
 */
#include "core/sync/cloud_config.h"

#include <cstdlib>

namespace marovi {

bool CloudConfig::configured() const {
  return !url.empty() && !anonKey.empty() && url.find("placeholder") == std::string::npos &&
         anonKey.find("placeholder") == std::string::npos;
}

CloudConfig CloudConfig::fromBuildAndEnvironment() {
  auto pick = [](const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    return std::string(value && *value ? value : fallback);
  };
  CloudConfig config{pick("MAROVI_CLOUD_URL", MAROVI_DEFAULT_CLOUD_URL),
                     pick("MAROVI_CLOUD_ANON_KEY", MAROVI_DEFAULT_CLOUD_ANON_KEY)};
  while (!config.url.empty() && config.url.back() == '/') config.url.pop_back();
  return config;
}

}  // namespace marovi
