// A throw-away PostgreSQL 15 cluster in a fresh temporary folder, listening only on a Unix socket
// inside that folder. When the process runs as root, the cluster runs as the unprivileged user
// "postgres" (initdb refuses root). Used from one thread.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace marovi::localcloud::testing {

class PostgresCluster {
 public:
  // Creates and starts the cluster; throws marovi::Error (with the tool's log) on failure.
  PostgresCluster();
  // Stops the cluster and removes its folder. Never throws.
  ~PostgresCluster();
  PostgresCluster(const PostgresCluster&) = delete;
  PostgresCluster& operator=(const PostgresCluster&) = delete;

  // libpq connection string for the cluster owner ("postgres" database).
  std::string conninfo() const;

 private:
  // Runs a PostgreSQL tool as the cluster's user; throws marovi::Error when it fails.
  void runTool(const std::string& tool, const std::vector<std::string>& args);

  std::filesystem::path folder_;
  bool started_ = false;
};

}  // namespace marovi::localcloud::testing
