// Logging of the whole program through one spdlog logger named "marovi_desktop_lib".
// `configureLogging` reads the level from the SPDLOG_LEVEL environment variable ("info" when
// unset); `logger()` may be called from any thread.
#pragma once

#include <memory>

#include <spdlog/spdlog.h>

namespace marovi {

inline constexpr const char* kLoggerName = "marovi_desktop_lib";

// The program's logger; created on first use, writing to standard error.
spdlog::logger& logger();

// Applies SPDLOG_LEVEL (for example "warn" or "debug") to the logger; "info" when unset.
void configureLogging();

}  // namespace marovi
