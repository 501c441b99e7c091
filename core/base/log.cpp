/*
 * Holds the one program-wide logger and sets its level at start-up, letting SPDLOG_LEVEL override
 * the info default.
 */
#include "core/base/log.h"

#include <cstdlib>

#include <spdlog/cfg/env.h>
#include <spdlog/sinks/stdout_color_sinks.h>

namespace marovi {

spdlog::logger& logger() {
  static std::shared_ptr<spdlog::logger> instance = [] {
    auto existing = spdlog::get(kLoggerName);
    // Reuses a logger already registered under this name, since spdlog refuses to register a
    // second one with the same name.
    if (existing) return existing;
    auto created = spdlog::stderr_color_mt(kLoggerName);
    created->set_level(spdlog::level::info);
    return created;
  }();
  return *instance;
}

void configureLogging() {
  logger();  // registers the logger so the environment's levels reach it
  spdlog::set_level(spdlog::level::info);
  logger().set_level(spdlog::level::info);
  if (std::getenv("SPDLOG_LEVEL")) spdlog::cfg::load_env_levels();
}

}  // namespace marovi
