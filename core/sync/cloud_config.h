// Where the pharmacy's cloud project is: its URL and anonymous key. Build settings give the
// defaults ("placeholder" values in a build without real ones); the environment variables
// MAROVI_CLOUD_URL and MAROVI_CLOUD_ANON_KEY override them at run time.
#pragma once

#include <string>

namespace marovi {

struct CloudConfig {
  std::string url;
  std::string anonKey;

  // Configured when neither value contains "placeholder" (nor is empty).
  bool configured() const;

  static CloudConfig fromBuildAndEnvironment();
};

}  // namespace marovi
